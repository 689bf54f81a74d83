#include "platform/desktopnotifier.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QVariantMap>

namespace vxn::platform {

namespace {

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
// A notification server that does not answer must not hold up the window for long.
constexpr int kNotifyTimeoutMs = 3000;

} // namespace

DesktopNotifier::DesktopNotifier(QObject* parent) : QObject(parent) {}

uint DesktopNotifier::notify(const QString& summary, const QString& body, const QStringList& actions) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return 0;
    if (!m_listening)
        m_listening =
            bus.connect(kNotifications, kNotificationsPath, kNotifications, QStringLiteral("ActionInvoked"),
                        this, SLOT(onActionInvoked(uint, QString)));
    QDBusInterface server(kNotifications, kNotificationsPath, kNotifications, bus);
    server.setTimeout(kNotifyTimeoutMs);
    // The desktop entry lets the server show the program's name and icon, and group its notifications.
    const QDBusReply<uint> id = server.call(
        QStringLiteral("Notify"), QStringLiteral("Vexanor"), 0u, QStringLiteral("vexanor"), summary, body,
        actions, QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral("vexanor")}}, -1);
    return id.isValid() ? id.value() : 0;
}

void DesktopNotifier::onActionInvoked(uint id, const QString& key) {
    emit actionInvoked(id, key);
}

} // namespace vxn::platform
