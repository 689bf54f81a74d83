#pragma once

#include "shell/trayicon.h"
#include "tests/shell/shellfixture.h"

#include <QTest>

namespace vxn::shell {

// A started program with its tray icon: the window can be minimised into the tray.
class TrayTest : public ShellTest {
  public:
    AppShell& startWithTray(bool toTray = true) {
        notFirstRun();
        writeSetting(QStringLiteral("ToTray"), toTray ? QStringLiteral("True") : QStringLiteral("False"));
        return start();
    }
    gui::MainWindow* window() const { return m_shell->window(); }
    TrayIcon* tray() const { return m_shell->trayIcon(); }
    void minimise() {
        window()->setWindowState(window()->windowState() | Qt::WindowMinimized);
        QTest::qWait(20);
    }
};

} // namespace vxn::shell
