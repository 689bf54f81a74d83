#pragma once

#include "tests/platform/standinservice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <poll.h>
#include <unistd.h>
#include <vector>

namespace vxn::platform::test {

// A stand-in for logind's manager on a private bus: it records each Inhibit call and hands out the
// write end of a pipe as the lock. A lock is held as long as some copy of that end is open, which
// the read end it keeps tells (hung up once every copy is closed). Lives on a thread of its own, so
// that the program's blocking calls from the test's thread get their answers.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

  public:
    struct Lock {
        QString what, who, why, mode;
        int readEnd = -1;
    };
    ~FakeLogind() override {
        for (const Lock& lock : m_locks)
            ::close(lock.readEnd);
    }
    // The locks handed out so far, in order.
    std::vector<Lock> locks() const {
        QMutexLocker guard(&m_mutex);
        return m_locks;
    }
    // Whether the lock's holder still keeps it.
    static bool held(const Lock& lock) {
        pollfd p{lock.readEnd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 0;
    }
    // The locks of `what` ("sleep", "shutdown") still held.
    int heldOf(const QString& what) const {
        int n = 0;
        for (const Lock& lock : locks())
            n += lock.what == what && held(lock);
        return n;
    }
    bool refuse = false; // answer Inhibit with an error, as a logind that says no

  public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode, const QDBusMessage& message) {
        if (refuse) {
            message.setDelayedReply(true);
            QDBusConnection(m_connection)
                .send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                               QStringLiteral("Permission denied")));
            return {};
        }
        int ends[2];
        if (::pipe(ends) != 0)
            return {};
        {
            QMutexLocker guard(&m_mutex);
            m_locks.push_back({what, who, why, mode, ends[0]});
        }
        QDBusUnixFileDescriptor lock(ends[1]); // a copy: our own end closes right away
        ::close(ends[1]);
        return lock;
    }

  signals:
    void PrepareForShutdown(bool start);

  public:
    QString m_connection; // the name of the connection it is registered on

  private:
    mutable QMutex m_mutex;
    std::vector<Lock> m_locks;
};

// FakeLogind serving as org.freedesktop.login1 on the private system bus while the object lives.
class StandInLogind : public StandInService<FakeLogind> {
  public:
    StandInLogind()
        : StandInService("DBUS_SYSTEM_BUS_ADDRESS", QStringLiteral("org.freedesktop.login1"),
                         QStringLiteral("/org/freedesktop/login1")) {
        logind.m_connection = connectionName();
    }
    // Sends PrepareForShutdown(true), as logind does when the machine is about to go down.
    void announceShutdown() {
        onServiceThread([this] { emit logind.PrepareForShutdown(true); });
    }
    FakeLogind& logind = service;
};

} // namespace vxn::platform::test
