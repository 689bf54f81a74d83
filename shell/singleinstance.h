#pragma once

#include "shell/instancemessage.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace vxn::shell {

// One vxn per user. A start first tries to hand its command line to a vxn that already runs, over a
// local socket in a folder only the user can enter; when none runs it listens there itself and
// passes on what later starts hand over.
//
// Who listens is decided by a lock on a file beside the socket, held for as long as the process
// lives: the kernel drops it when the process ends in any way, so a socket file left by a crash is
// recognised as stale (the lock is free) and replaced, and of two starts at the same moment only the
// one that got the lock listens while the other hands over to it.
//
// Everything read from the socket is untrusted: a connection from another user is closed at once,
// and a frame that is malformed, too large or does not arrive in time is dropped with its connection.
class SingleInstance : public QObject {
    Q_OBJECT

  public:
    enum class Claim {
        Listening,  // no vxn ran: this one listens now
        HandedOver, // the running vxn took the command line over: this start ends
        Alone,      // no socket could be made, or the running vxn did not answer: run without one
    };
    // How long a start waits for the running vxn to take its command line (it answers from its
    // event loop, which a vxn still starting reaches only after its window is built).
    static constexpr int kAnswerWaitMs = 5000;
    // A connection that has not delivered its frame by then is closed.
    static constexpr int kConnectionTimeoutMs = 10000;
    // Connections served at once; more are closed.
    static constexpr int kMaxConnections = 8;

    // `folder` holds the socket and its lock file; empty: every claim answers Alone.
    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The user's runtime folder ($XDG_RUNTIME_DIR) when it is private to the user, else a private
    // folder /tmp/vxn-<uid> made for it; empty when neither can be had.
    static QString runtimeFolder();
    // A folder of this user's that nobody else may enter, and not a symbolic link.
    static bool isPrivateFolder(const QString& folder);
    // Whether the process at the other end of the connected local socket runs as this user.
    static bool peerIsOwnUser(qintptr descriptor);

    QString socketPath() const;
    bool isListening() const;

    // Hands `message` to the running vxn, or listens when none runs (see Claim).
    Claim claim(const InstanceMessage& message, int waitMs = kAnswerWaitMs);

  signals:
    // A later start handed its command line over. It gets its answer once the connected slots have
    // returned, so what they do before returning is done when that start ends.
    void received(const vxn::shell::InstanceMessage& message);

  private:
    enum class Send { Answered, NoServer, NoAnswer };

    bool tryLock();
    void releaseLock();
    bool listen();
    Send send(const QByteArray& frame, QDeadlineTimer deadline) const;
    void onNewConnection();
    void readFrame(QLocalSocket* socket);

    QString m_folder;
    int m_lockFd = -1;
    QLocalServer* m_server = nullptr;
    int m_connections = 0;
};

} // namespace vxn::shell
