// The tests of what the program says to the desktop over D-Bus run against buses of their own: a
// private "system" bus and a private session bus, made before anything connects to a bus.

#include "tests/support/privatebus.h"

#include <QApplication>
#include <QStandardPaths>

#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    const auto system = std::make_unique<vxn::test::PrivateBus>();
    const auto session = std::make_unique<vxn::test::PrivateBus>();
    if (system->address().isEmpty() || session->address().isEmpty()) {
        std::fprintf(stderr, "dbus-daemon could not be started (package dbus-daemon)\n");
        return 1;
    }
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", system->address().toLocal8Bit());
    qputenv("DBUS_SESSION_BUS_ADDRESS", session->address().toLocal8Bit());
    qunsetenv("SNAP");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
