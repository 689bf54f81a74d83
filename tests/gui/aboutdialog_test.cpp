/*
 * Drives the about box through the desktop window fixture. Each test opens the box from the Help
 * menu and runs its checks on the live dialog inside the fixture's whileOpen hook. Whatever the
 * box sets off (opened addresses, started programs, message boxes) is read afterwards from the
 * m_launcher and m_dialogs recorders. Tests that depend on the program lookup seed m_launcher
 * before the box opens.
 */
#include "gui/dialogs/aboutdialog.h"
#include "gui/window/launchercommands.h"
#include "platform/programinfo.h"
#include "tests/gui/desktopfixture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace vxn::gui {

namespace {

class AboutBoxTest : public DesktopWindowTest {
  public:
    // Opens the about box from the Help menu and runs `use` on it while it is open.
    void withAboutBox(const std::function<void(AboutDialog&)>& use) {
        // The hook captures `use` by reference, so it must not run after withAboutBox returns. An
        // ASSERT inside it leaves only this lambda, not the test.
        m_dialogs.whileOpen = [&](QDialog& dialog) {
            auto* about = qobject_cast<AboutDialog*>(&dialog);
            ASSERT_NE(about, nullptr);
            about->activateWindow();
            // Waits until the dialog is active, so that key clicks and focus changes in the tests
            // act on this dialog and not on the main window.
            ASSERT_TRUE(QTest::qWaitFor([about] { return about->isActiveWindow(); }));
            use(*about);
        };
        menus().about->trigger();
        // The fixture records each dialog by object name. Exactly one entry means the menu opened
        // the about box once and nothing else, so a test that opens the box repeatedly must clear
        // this list first.
        ASSERT_EQ(m_dialogs.dialogs, QStringList{QStringLiteral("frmNewAbout")});
    }

    static QString labelText(QDialog& dialog, const char* name) {
        auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
        // A missing label gives a marker text instead of a null dereference, so a renamed object
        // fails the comparison rather than crashing the test.
        return label ? label->text() : QStringLiteral("<missing>");
    }
};

TEST_F(AboutBoxTest, ShowsNameTaglineAndVersion) {
    withAboutBox([](AboutDialog& about) {
        EXPECT_EQ(about.windowTitle(), QStringLiteral("About \"Vexanor\""));
        EXPECT_EQ(labelText(about, "lblmainLogo"), QStringLiteral("Vexanor"));
        EXPECT_EQ(labelText(about, "lblTagline"), QStringLiteral("... is now possible!"));
        EXPECT_EQ(labelText(about, "lblversion"),
                  QStringLiteral("version ") + platform::ProgramInfo::formatVersion() + ' ');
        EXPECT_FALSE(labelText(about, "lblNotice").isEmpty());
        EXPECT_EQ(about.sysInfoButton()->text(), QStringLiteral("&System Info..."));
        EXPECT_EQ(about.warning()->document()->lineCount(), 5);
    });
    // This is checked outside the callback because it depends only on ProgramInfo. The pattern is
    // one or more digits, a dot, then exactly two digits, so 3.10 matches and 3.1 does not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d$"))
                    .match(platform::ProgramInfo::formatVersion())
                    .hasMatch())
        << platform::ProgramInfo::formatVersion().toStdString();
}

TEST_F(AboutBoxTest, EnterAndEscapeBothClose) {
    // Each key gets a fresh box. Clearing the recorded names first keeps the single-dialog
    // assertion in withAboutBox true on the second pass.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        m_dialogs.dialogs.clear();
        bool closed = false;
        withAboutBox([&](AboutDialog& about) {
            QTest::keyClick(&about, key);
            // The test expects the key to hide the dialog at once, before control goes back to the
            // fixture.
            closed = !about.isVisible();
        });
        EXPECT_TRUE(closed) << key;
    }
}

TEST_F(AboutBoxTest, WarningPassesTheFocusOnToOk) {
    withAboutBox([](AboutDialog& about) {
        // Focus starts on System Info, so that tabbing into the read-only warning is the step
        // under test. The box is expected to pass that focus on to OK.
        about.sysInfoButton()->setFocus();
        about.warning()->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(about.okButton()->hasFocus());
        EXPECT_FALSE(about.warning()->hasFocus());
        EXPECT_TRUE(about.warning()->isReadOnly());
    });
}

TEST_F(AboutBoxTest, LinksOpenTheWebSiteAndAMailToTheSupport) {
    withAboutBox([](AboutDialog& about) {
        // The signals are emitted directly instead of clicking the labels, so only the dialog's
        // handling of an activated link is covered.
        emit about.webLink()->linkActivated(AboutDialog::webSite());
        emit about.mailLink()->linkActivated(QStringLiteral("mailto:") + AboutDialog::supportEmail());
        EXPECT_EQ(about.webLink()->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_FALSE(about.webLink()->openExternalLinks()) << "addresses go through the launcher only";
    });
    // Both addresses reach the launcher in the order they were emitted: the web site first, then
    // the mail URL, whose path is the bare support address.
    ASSERT_EQ(m_launcher.opened.size(), 2);
    EXPECT_EQ(m_launcher.opened[0], QUrl(AboutDialog::webSite()));
    EXPECT_EQ(m_launcher.opened[1].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(m_launcher.opened[1].path(), AboutDialog::supportEmail());
}

TEST_F(AboutBoxTest, SystemInfoStartsTheFirstToolFoundOnPath) {
    // Two tools are on the fake path. Only kinfocenter is expected to start, and no message
    // appears.
    m_launcher.onPath = {
        {QStringLiteral("kinfocenter"), QStringLiteral("/usr/bin/kinfocenter")},
        {QStringLiteral("gnome-system-monitor"), QStringLiteral("/usr/bin/gnome-system-monitor")}};
    withAboutBox([](AboutDialog& about) { about.sysInfoButton()->click(); });
    ASSERT_EQ(m_launcher.started.size(), 1);
    EXPECT_EQ(m_launcher.started[0].program, QStringLiteral("/usr/bin/kinfocenter"));
    EXPECT_TRUE(m_dialogs.messages.isEmpty());
}

TEST_F(AboutBoxTest, SystemInfoFallsBackToTheNextToolAndThenToAMessage) {
    m_launcher.onPath = {{QStringLiteral("hardinfo"), QStringLiteral("/usr/bin/hardinfo")}};
    // hardinfo is found but marked missing, so starting it fails. With nothing else on the path,
    // the box must end in a single message titled with the program name.
    m_launcher.missing = {QStringLiteral("/usr/bin/hardinfo")}; // found but will not start
    withAboutBox([](AboutDialog& about) { about.sysInfoButton()->click(); });
    EXPECT_TRUE(m_launcher.started.isEmpty());
    ASSERT_EQ(m_dialogs.messages.size(), 1);
    EXPECT_EQ(m_dialogs.messages[0].text, QStringLiteral("System Information Is Unavailable At This Time"));
    EXPECT_EQ(m_dialogs.messages[0].title, QStringLiteral("Vexanor"));
}

TEST_F(AboutBoxTest, AlwaysOnTopIsLiftedWhileTheBoxIsOpen) {
    // Turns always-on-top on so the test can see it lifted while the box is open and restored once
    // it closes.
    setOnTop();
    bool onTopWhileOpen = true;
    withAboutBox([&](AboutDialog&) { onTopWhileOpen = m_window.isOnTop(); });
    EXPECT_FALSE(onTopWhileOpen);
    EXPECT_TRUE(m_window.isOnTop());
}

} // namespace

} // namespace vxn::gui
