#pragma once

#include <QDBusConnection>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace vxn::platform::test {

// A notification server on the private session bus: it records what it is asked to show and can
// send ActionInvoked as a click on a notification's button does.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    struct Shown {
        uint id = 0;
        QString app, summary, body;
        QStringList actions;
    };
    std::vector<Shown> shown() const {
        QMutexLocker guard(&m_mutex);
        return m_shown;
    }

  public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout) {
        Q_UNUSED(replaces);
        Q_UNUSED(icon);
        Q_UNUSED(hints);
        Q_UNUSED(timeout);
        QMutexLocker guard(&m_mutex);
        m_shown.push_back({uint(m_shown.size() + 1), app, summary, body, actions});
        return m_shown.back().id;
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

  signals:
    void ActionInvoked(uint id, const QString& key);

  private:
    mutable QMutex m_mutex;
    std::vector<Shown> m_shown;
};

// FakeNotifications serving as org.freedesktop.Notifications on the private session bus
// (DBUS_SESSION_BUS_ADDRESS), from a thread of its own, while the object lives.
class StandInNotifications {
  public:
    StandInNotifications() {
        m_bus = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), kName);
        registered =
            m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                 QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
            m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
        server.moveToThread(&m_thread);
        m_thread.start();
    }
    ~StandInNotifications() {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        m_server.release()->deleteLater();
        m_thread.quit();
        m_thread.wait();
        m_bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(kName);
    }
    StandInNotifications(const StandInNotifications&) = delete;
    StandInNotifications& operator=(const StandInNotifications&) = delete;

    // A click on the button `key` of notification `id`.
    void click(uint id, const QString& key) {
        QMetaObject::invokeMethod(&server, [this, id, key] { emit server.ActionInvoked(id, key); });
    }

  private:
    std::unique_ptr<FakeNotifications> m_server = std::make_unique<FakeNotifications>();

  public:
    FakeNotifications& server = *m_server;
    bool registered = false;

  private:
    static inline const QString kName = QStringLiteral("stand-in notifications");
    QDBusConnection m_bus{QString()};
    QThread m_thread;
};

} // namespace vxn::platform::test
