#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace vxn::platform {

// Desktop notifications (org.freedesktop.Notifications on the session bus), for what the user
// should hear of while the window is behind others: a long batch that ended, a question that waits.
// Without a notification service nothing is shown and notify() gives 0.
class DesktopNotifier : public QObject {
    Q_OBJECT

  public:
    explicit DesktopNotifier(QObject* parent = nullptr);

    // Shows a notification; `actions` alternates keys and their button texts ("report", "Show
    // report"). Returns its id, 0 when none could be shown.
    uint notify(const QString& summary, const QString& body, const QStringList& actions = {});

  signals:
    // The user chose the action `key` of this program's notification `id`.
    void actionInvoked(uint id, const QString& key);

  private slots:
    void onActionInvoked(uint id, const QString& key);

  private:
    bool m_listening = false;
};

} // namespace vxn::platform
