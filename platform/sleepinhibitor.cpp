#include "platform/sleepinhibitor.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QFile>
#include <QVariantMap>

namespace vxn::platform {

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInhibit = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString kWho = QStringLiteral("Vexanor");
// A bus that does not answer must not hold up the window for long.
constexpr int kCallTimeoutMs = 3000;
// The portal's flag for "suspend".
constexpr unsigned kPortalSuspend = 4;

} // namespace

bool InSandbox() {
    return QFile::exists(QStringLiteral("/.flatpak-info")) || qEnvironmentVariableIsSet("SNAP");
}

SleepInhibitor::SleepInhibitor(QObject* parent) : QObject(parent) {}

SleepInhibitor::~SleepInhibitor() {
    release();
}

QString SleepInhibitor::reason(int files) {
    // The desktop shows the reason among the programs that hold off sleep or logout. English has a
    // sentence of its own for one file; the other is a plural message for languages that split
    // their forms differently.
    return files == 1 ? tr("Copying 1 file") : tr("Copying %n files", nullptr, files);
}

void SleepInhibitor::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled)
        release();
}

bool SleepInhibitor::holding() const {
    return m_sleepLock.isValid() || !m_portalRequest.isEmpty();
}

void SleepInhibitor::hold(int files) {
    if (!m_enabled || holding())
        return;
    const QString why = reason(files);
    if (InSandbox())
        holdWithPortal(why);
    else
        holdWithLogind(why);
}

bool SleepInhibitor::holdWithLogind(const QString& why) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        emit problem(QStringLiteral("Can't keep the computer from sleeping while copying: no system bus"));
        return false;
    }
    QDBusInterface manager(kLogind, kLogindPath, kLogindManager, bus);
    manager.setTimeout(kCallTimeoutMs);
    const QDBusReply<QDBusUnixFileDescriptor> sleep =
        manager.call(QStringLiteral("Inhibit"), QStringLiteral("sleep"), kWho, why, QStringLiteral("block"));
    if (!sleep.isValid()) {
        emit problem(QStringLiteral("Can't keep the computer from sleeping while copying: ") +
                     sleep.error().message());
        return false;
    }
    m_sleepLock = sleep.value();
    // A shutdown waits (a few seconds at most, as logind allows) until the batch has stopped.
    if (!m_listening)
        m_listening = bus.connect(kLogind, kLogindPath, kLogindManager, QStringLiteral("PrepareForShutdown"),
                                  this, SLOT(onPrepareForShutdown(bool)));
    const QDBusReply<QDBusUnixFileDescriptor> shutdown = manager.call(
        QStringLiteral("Inhibit"), QStringLiteral("shutdown"), kWho, why, QStringLiteral("delay"));
    if (shutdown.isValid())
        m_shutdownLock = shutdown.value();
    return true;
}

bool SleepInhibitor::holdWithPortal(const QString& why) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusInterface portal(kPortal, kPortalPath, kPortalInhibit, bus);
    portal.setTimeout(kCallTimeoutMs);
    const QDBusReply<QDBusObjectPath> request = portal.call(
        QStringLiteral("Inhibit"), QString(), kPortalSuspend, QVariantMap{{QStringLiteral("reason"), why}});
    if (!request.isValid()) {
        emit problem(QStringLiteral("Can't keep the computer from sleeping while copying: ") +
                     request.error().message());
        return false;
    }
    m_portalRequest = request.value().path();
    return true;
}

void SleepInhibitor::release() {
    // Closing the last copy of a lock's file descriptor gives it back to logind.
    m_sleepLock = QDBusUnixFileDescriptor();
    m_shutdownLock = QDBusUnixFileDescriptor();
    if (!m_portalRequest.isEmpty()) {
        QDBusInterface request(kPortal, m_portalRequest, QStringLiteral("org.freedesktop.portal.Request"),
                               QDBusConnection::sessionBus());
        request.setTimeout(kCallTimeoutMs);
        request.call(QStringLiteral("Close"));
        m_portalRequest.clear();
    }
}

void SleepInhibitor::onPrepareForShutdown(bool starting) {
    if (starting && holding())
        emit shutdownComing();
}

} // namespace vxn::platform
