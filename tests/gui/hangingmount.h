#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QThread>

namespace vxn::gui {

// A mount of fixtures/hangingmount.py (a FUSE file system that stops answering) at `folder`/mnt,
// with its signal files in `folder`/signals. Blocked calls are released and the mount is taken down
// when this goes. available() is false, with the reason in why(), where FUSE cannot be used.
class HangingMount {
  public:
    HangingMount(const QString& folder, const QString& mode)
        : m_mount(folder + QStringLiteral("/mnt")), m_signals(folder + QStringLiteral("/signals")) {
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
            m_why = QStringLiteral("no /dev/fuse");
            return;
        }
        if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"), QStringLiteral("import fusepy")}) != 0) {
            m_why = QStringLiteral("python3-fusepy is not installed");
            return;
        }
        QDir().mkpath(m_mount);
        QDir().mkpath(m_signals);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(VXN_HANGING_MOUNT), m_mount, m_signals, mode});
        QDeadlineTimer deadline(10000);
        while (!signalled(QStringLiteral("ready")) && !deadline.hasExpired() &&
               m_process.state() != QProcess::NotRunning)
            QThread::msleep(20);
        m_up = signalled(QStringLiteral("ready"));
        if (!m_up)
            m_why = QStringLiteral("the FUSE mount did not come up");
    }

    ~HangingMount() {
        release();
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        // Once its process is gone the mount only answers "not connected"; take it away.
        QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_mount});
    }

    bool available() const { return m_up; }
    QString why() const { return m_why; }
    QString mountPoint() const { return m_mount; }
    // A call of this kind (statfs, getattr, readdir, read) has started to block.
    bool signalled(const QString& name) const {
        return QFileInfo::exists(m_signals + QLatin1Char('/') + name);
    }
    // Blocked calls answer EIO from now on.
    void release() {
        QFile f(m_signals + QStringLiteral("/release"));
        f.open(QIODevice::WriteOnly);
    }

  private:
    QString m_mount;
    QString m_signals;
    QString m_why;
    QProcess m_process;
    bool m_up = false;
};

} // namespace vxn::gui
