/*
 * Tests the tray icon through a started program from the TrayTest fixture. The fixture cases set
 * the ToTray setting and start the shell. They then drive the window's minimise-to-tray menu
 * action, the window state and the icon's activated signal, and check the window's visibility, its
 * minimised and on-top state and the icon's tip. The last case calls the static tip cutter
 * directly, with no program.
 */
#include "gui/batch/batchcontroller.h"
#include "shell/trayicon.h"
#include "tests/shell/trayfixture.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>

namespace vxn::shell {

TEST_F(TrayTest, IconIsUpExactlyWhileTheOptionIsOn) {
    startWithTray();
    EXPECT_TRUE(tray()->isPresent());
    EXPECT_TRUE(tray()->systemTrayIcon()->isVisible());
    EXPECT_EQ(tray()->tip(), QStringLiteral("Vexanor"));

    // Started with the option on, triggering the action turns it off, and the icon goes with it.
    window()->menus().minimizeToTray->trigger();
    EXPECT_FALSE(tray()->isPresent());
    EXPECT_FALSE(tray()->systemTrayIcon()->isVisible());
    // Minimising now leaves the window where it is.
    minimise();
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(window()->isMinimized());

    // Clears the minimised state left by the step above before the option is turned on again.
    window()->setWindowState(Qt::WindowNoState);
    window()->menus().minimizeToTray->trigger();
    EXPECT_TRUE(tray()->systemTrayIcon()->isVisible());
}

TEST_F(TrayTest, MinimisingHidesTheWindowAndAButtonReleaseOverTheIconBringsItBack) {
    const QSystemTrayIcon::ActivationReason reasons[] = {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context};
    for (const auto reason : reasons) {
        // Each pass starts the program anew, so the second reason meets a freshly hidden window.
        startWithTray();
        minimise();
        ASSERT_FALSE(window()->isVisible()) << reason;

        // Emitting the icon's signal directly acts as the click on it.
        emit tray()->systemTrayIcon()->activated(reason);
        QTest::qWait(20);
        EXPECT_TRUE(window()->isVisible()) << reason;
        EXPECT_FALSE(window()->isMinimized()) << reason;
        EXPECT_FALSE(window()->isOnTop()) << reason; // OnTop is off
        // Restoring raises no second hide.
        QTest::qWait(20);
        EXPECT_TRUE(window()->isVisible()) << reason;
    }
}

TEST_F(TrayTest, OtherClicksLeaveTheHiddenWindowHidden) {
    startWithTray();
    minimise();
    ASSERT_FALSE(window()->isVisible());
    // All three activations are sent before the single wait, so any one of them showing the window
    // fails the check below.
    for (const auto reason :
         {QSystemTrayIcon::DoubleClick, QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown})
        emit tray()->systemTrayIcon()->activated(reason);
    QTest::qWait(20);
    EXPECT_FALSE(window()->isVisible());
}

TEST_F(TrayTest, RestoringKeepsTheOnTopOption) {
    notFirstRun();
    writeSetting(QStringLiteral("ToTray"), QStringLiteral("True"));
    writeSetting(QStringLiteral("OnTop"), QStringLiteral("True"));
    start();
    EXPECT_TRUE(window()->isOnTop());
    minimise();
    emit tray()->systemTrayIcon()->activated(QSystemTrayIcon::Trigger);
    QTest::qWait(20);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(window()->isOnTop());
}

TEST_F(TrayTest, WithoutANotificationAreaMinimisingNeverHidesTheWindow) {
    // Set before the start, so the program starts as if the system had no notification area; the
    // option still reads on, yet minimising keeps the window on screen.
    m_trayAvailable = false;
    startWithTray();
    EXPECT_TRUE(window()->menus().minimizeToTray->isChecked());
    minimise();
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(window()->isMinimized());
}

TEST_F(TrayTest, TipShowsTheCopyCutTo63CharactersAndVexanorAfterTheBatch) {
    startWithTray();
    const QString longTip =
        QStringLiteral("/a/very/long/path/to/some/file/being/copied/right/now.bin - 42 %");
    // The text is 64 characters, one over the 63-character limit, so the cut drops exactly the
    // last one.
    ASSERT_EQ(longTip.size(), 64);
    tray()->setCopyTip(longTip);
    EXPECT_EQ(tray()->tip(), longTip.left(63));
    // A string well past the limit is cut to the same 63.
    const QString seventy(70, QLatin1Char('x'));
    tray()->setCopyTip(seventy);
    EXPECT_EQ(tray()->tip(), seventy.left(63));
    tray()->setCopyTip(QStringLiteral("/a.txt - 5 %"));
    EXPECT_EQ(tray()->tip(), QStringLiteral("/a.txt - 5 %"));
    // Emitting the batch's finished signal puts the default tip back.
    emit window()->batch()->finished();
    EXPECT_EQ(tray()->tip(), QStringLiteral("Vexanor"));

    // With the option off the tip is left alone.
    window()->menus().minimizeToTray->trigger();
    tray()->setCopyTip(QStringLiteral("/b.txt - 7 %"));
    EXPECT_NE(tray()->tip(), QStringLiteral("/b.txt - 7 %"));
}

TEST(TrayIconCutTest, CutNeverSplitsACharacter) {
    // The text is 62 letters, this two-unit character at units 62 and 63, then four more, 68 units
    // in all; a plain cut at 63 would split the character, so the cutter drops it whole and keeps
    // the 62 letters.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    const QString text = QString(62, QLatin1Char('a')) + emoji + QStringLiteral("tail");
    EXPECT_EQ(TrayIcon::cutTip(text), QString(62, QLatin1Char('a')));
    EXPECT_EQ(TrayIcon::cutTip(QStringLiteral("short")), QStringLiteral("short"));
    // Exactly 63 units are kept whole, so the limit is inclusive.
    EXPECT_EQ(TrayIcon::cutTip(QString(63, QLatin1Char('b'))), QString(63, QLatin1Char('b')));
}

} // namespace vxn::shell
