#pragma once

#include "tests/platform/standinservice.h"

#include <QDBusConnection>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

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

// FakeNotifications serving as org.freedesktop.Notifications on the private session bus while the
// object lives.
class StandInNotifications : public StandInService<FakeNotifications> {
  public:
    StandInNotifications()
        : StandInService("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("org.freedesktop.Notifications"),
                         QStringLiteral("/org/freedesktop/Notifications")) {}
    // A click on the button `key` of notification `id`.
    void click(uint id, const QString& key) {
        onServiceThread([this, id, key] { emit server.ActionInvoked(id, key); });
    }
    FakeNotifications& server = service;
};

} // namespace vxn::platform::test
