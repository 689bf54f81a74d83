#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QThread>

#include <memory>

namespace vxn::platform::test {

// A stand-in desktop service: a `Service` object (with its D-Bus interface as class info) serving
// as `name` at `path` on the private bus whose address is in the environment variable `busVariable`,
// answering from a thread of its own so that the program's blocking calls from the test's thread get
// their answers. It serves while the object lives.
template <typename Service> class StandInService {
  public:
    StandInService(const char* busVariable, const QString& name, const QString& path,
                   QDBusConnection::RegisterOptions options = QDBusConnection::ExportAllSlots |
                                                              QDBusConnection::ExportAllSignals)
        : m_name(name), m_path(path) {
        m_bus = QDBusConnection::connectToBus(qEnvironmentVariable(busVariable), connectionName());
        // Registered first: the bus gives the object helpers of its own, made on this thread.
        registered = m_bus.registerObject(m_path, &service, options) && m_bus.registerService(m_name);
        service.moveToThread(&m_thread);
        m_thread.start();
    }
    ~StandInService() {
        m_bus.unregisterService(m_name);
        m_bus.unregisterObject(m_path);
        // The object goes on its own thread, before the connection that watches it.
        m_service.release()->deleteLater();
        m_thread.quit();
        m_thread.wait();
        m_bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(connectionName());
    }
    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

    // Runs `work` on the service's thread, where its signals must be sent from.
    template <typename Work> void onServiceThread(Work work) { QMetaObject::invokeMethod(&service, work); }

    // The name of its own connection to the bus.
    QString connectionName() const { return QStringLiteral("stand-in ") + m_name; }

  private:
    std::unique_ptr<Service> m_service = std::make_unique<Service>();

  public:
    Service& service = *m_service;
    bool registered = false;

  private:
    QString m_name, m_path;
    QDBusConnection m_bus{QString()};
    QThread m_thread;
};

} // namespace vxn::platform::test
