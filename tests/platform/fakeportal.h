#pragma once

#include "tests/platform/standinservice.h"

#include <QDBusObjectPath>
#include <QMutex>
#include <QObject>
#include <QVariantMap>

#include <atomic>

namespace vxn::platform::test {

// The request a portal's Inhibit hands out; closing it ends the inhibition.
class FakePortalRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

  public:
    std::atomic<int> closed{0};

  public slots:
    void Close() { ++closed; }
};

// The desktop portal's Inhibit, as a sandboxed program reaches it: it records each call and hands
// out its one request, a child object at .../request/1_1/vxn.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")

  public:
    FakePortal() {
        auto* requests = new QObject(this);
        requests->setObjectName(QStringLiteral("request"));
        auto* sender = new QObject(requests);
        sender->setObjectName(QStringLiteral("1_1"));
        request = new FakePortalRequest;
        request->setParent(sender);
        request->setObjectName(QStringLiteral("vxn"));
    }
    struct Call {
        QString window;
        uint flags = 0;
        QString reason;
    };
    QList<Call> calls() const {
        QMutexLocker guard(&m_mutex);
        return m_calls;
    }
    FakePortalRequest* request;

  public slots:
    QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options) {
        QMutexLocker guard(&m_mutex);
        m_calls.append({window, flags, options.value(QStringLiteral("reason")).toString()});
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/request/1_1/vxn"));
    }

  private:
    mutable QMutex m_mutex;
    QList<Call> m_calls;
};

// FakePortal serving as org.freedesktop.portal.Desktop on the private session bus.
class StandInPortal : public StandInService<FakePortal> {
  public:
    StandInPortal()
        : StandInService("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("org.freedesktop.portal.Desktop"),
                         QStringLiteral("/org/freedesktop/portal/desktop"),
                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportChildObjects) {}
    FakePortal& portal = service;
};

} // namespace vxn::platform::test
