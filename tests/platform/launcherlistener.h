/*
 * Gathers the Update signals of com.canonical.Unity.LauncherEntry, from any sender and path on the
 * private session bus, keeping each one's app URI, progress and whether the progress is shown. It
 * opens a named connection of its own in the constructor and closes it in the destructor, so
 * updates are collected only while the object lives.
 */
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>
#include <QVector>

namespace vxn::platform::test {

// Listens on the private session bus for the LauncherEntry updates that docks show, as a dock does.
class LauncherListener : public QObject {
    Q_OBJECT

  public:
    struct Update {
        QString appUri;
        double progress = -1;
        bool visible = false;
    };
    LauncherListener() {
        m_bus = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), kName);
        listening = m_bus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                  QStringLiteral("Update"), this, SLOT(onUpdate(QString, QVariantMap)));
    }
    ~LauncherListener() override {
        // The held connection is replaced before disconnectFromBus, so this object no longer keeps
        // a handle to the named connection when it is dropped.
        m_bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(kName);
    }

    QVector<Update> updates;
    bool listening = false;

  private slots:
    void onUpdate(const QString& appUri, const QVariantMap& properties) {
        // A missing progress reads as -1 and a missing progress-visible as false.
        updates.append({appUri, properties.value(QStringLiteral("progress"), -1.0).toDouble(),
                        properties.value(QStringLiteral("progress-visible")).toBool()});
    }

  private:
    static inline const QString kName = QStringLiteral("dock");
    QDBusConnection m_bus{QString()};
};

} // namespace vxn::platform::test
