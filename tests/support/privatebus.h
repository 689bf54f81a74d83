#pragma once

#include <QProcess>
#include <QString>

namespace vxn::test {

// A D-Bus daemon of a test's own (dbus-daemon with the session configuration), standing in for the
// system or the session bus: it ends with the object.
class PrivateBus {
  public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Its address ("unix:path=...,guid=..."); empty when dbus-daemon could not be started.
    QString address() const { return m_address; }

  private:
    QProcess m_daemon;
    QString m_address;
};

} // namespace vxn::test
