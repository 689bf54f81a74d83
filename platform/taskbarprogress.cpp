#include "platform/taskbarprogress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include <algorithm>

namespace vxn::platform {

namespace {

// Updates come no closer than this.
constexpr qint64 kMinIntervalMs = 500;
// The path the signal is sent from: any object path of the program's own.
const QString kLauncherEntryPath = QStringLiteral("/com/canonical/unity/launcherentry/vexanor");

} // namespace

TaskbarProgress::TaskbarProgress(const QString& desktopEntry, QObject* parent)
    : QObject(parent), m_appUri(QStringLiteral("application://") + desktopEntry) {}

void TaskbarProgress::show(double done) {
    // The first update of a batch goes at once; later ones wait for their turn.
    if (m_shown && m_lastSent.isValid() && m_lastSent.elapsed() < kMinIntervalMs)
        return;
    send(std::clamp(done, 0.0, 1.0), true);
    m_shown = true;
}

void TaskbarProgress::clear() {
    if (!m_shown)
        return;
    send(0.0, false);
    m_shown = false;
}

void TaskbarProgress::send(double done, bool visible) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage update = QDBusMessage::createSignal(
        kLauncherEntryPath, QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    update << m_appUri
           << QVariantMap{{QStringLiteral("progress"), done}, {QStringLiteral("progress-visible"), visible}};
    bus.send(update);
    m_lastSent.start();
}

} // namespace vxn::platform
