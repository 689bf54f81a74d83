#pragma once

#include "engine/io/uniquefd.h"

#include <QObject>

#include <csignal>
#include <initializer_list>
#include <vector>

class QSocketNotifier;

namespace vxn::shell {

// Turns termination signals (SIGTERM, SIGHUP) into a Qt signal on the thread that made the watch,
// so that a signal ends the program as closing its window does. The handler only writes the signal's
// number to a socket pair, the one thing a handler may safely do; a socket notifier reads it on the
// event loop. One watch at a time per process; the previous handlers come back when it goes.
class SignalWatch : public QObject {
    Q_OBJECT

  public:
    explicit SignalWatch(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    ~SignalWatch() override;

  signals:
    void received(int signalNumber);

  private:
    static void handle(int signalNumber);
    void readPending();

    vxn::UniqueFd m_writeEnd; // the handler writes the signal's number here
    vxn::UniqueFd m_readEnd;
    QSocketNotifier* m_notifier = nullptr;
    std::vector<std::pair<int, struct sigaction>> m_previous;
};

} // namespace vxn::shell
