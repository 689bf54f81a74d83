#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

namespace vxn::platform {

// Keeps the machine from sleeping while copies run, as the desktop's own file managers do: a
// "sleep" block lock from logind (org.freedesktop.login1 on the system bus), or the desktop portal's
// inhibit on the session bus inside a sandbox, where logind cannot be reached. Beside it a
// "shutdown" delay lock, so that a shutdown first lets the batch stop as the close box does.
//
// A missing bus or a refused request is one problem() message, never a failure: the copy goes on.
class SleepInhibitor : public QObject {
    Q_OBJECT

  public:
    explicit SleepInhibitor(QObject* parent = nullptr);
    ~SleepInhibitor() override;

    // Takes the locks for a batch of `files` files ("Copying 12 files"); holding already, it does
    // nothing. Off (setEnabled(false)) it takes none.
    void hold(int files);
    // Gives the locks back (at the end of a batch, and while it is paused).
    void release();
    bool holding() const;

    void setEnabled(bool enabled);
    bool enabled() const { return m_enabled; }

    // The text logind and the portal show for the lock: "Copying 12 files" ("1 file").
    static QString reason(int files);

  signals:
    // Why no lock could be taken; for one report line.
    void problem(const QString& message);
    // logind announced a shutdown: stop the batch as the close box does, and then release().
    void shutdownComing();

  private slots:
    void onPrepareForShutdown(bool starting);

  private:
    bool holdWithLogind(const QString& why);
    bool holdWithPortal(const QString& why);

    bool m_enabled = true;
    bool m_listening = false;
    QDBusUnixFileDescriptor m_sleepLock;
    QDBusUnixFileDescriptor m_shutdownLock;
    QString m_portalRequest; // the portal's request handle while it inhibits
};

// True inside a Flatpak or Snap sandbox, where the portal stands in for logind.
bool InSandbox();

} // namespace vxn::platform
