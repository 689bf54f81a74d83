/*
 * Tests of the options menu in the shell. Each test stores raw INI values through the fixture and
 * starts an AppShell over the private folders. It then reads the check marks and enabled states of
 * the MainMenus actions, or triggers them and reads the settings file back. Tests that loop over
 * cases reset m_shell and remove the settings file after each case, so every start sees only its
 * own case's keys. notFirstRun runs before those starts so they are not taken as first runs.
 */
#include "gui/panes/filepane.h"
#include "platform/sendtoshortcut.h"
#include "shell/trayicon.h"
#include "tests/shell/shellfixture.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

namespace vxn::shell {

namespace {

// With only "App" stored, every option takes its default. Autoclose stays disabled while Autostart
// is off, and there is no tray icon while minimize to tray is unchecked, even though the fixture
// reports a tray available.
TEST_F(ShellTest, AnEmptyStoreShowsTheDefaultMarks) {
    notFirstRun();
    const gui::MainMenus& m = start().window()->menus();
    for (QAction* off :
         {m.minimizeToTray, m.autostart, m.alwaysOnTop, m.autoclose, m.lockDockMode, m.dontIgnoreErrors})
        EXPECT_FALSE(off->isChecked()) << off->objectName().toStdString();
    EXPECT_TRUE(m.showHidden->isChecked());
    EXPECT_TRUE(m.defaultActions[0]->isChecked());
    EXPECT_FALSE(m.autoclose->isEnabled());
    EXPECT_FALSE(m_shell->trayIcon()->isPresent());
}

TEST_F(ShellTest, StoredValuesSetTheMarks) {
    struct Case {
        const char* key;
        const char* text;
        int checkedAction; // the default-action item that carries the mark
        bool autocloseChecked, autocloseEnabled;
    };
    // DA values "1" and "7" both leave the mark on item 0, while "3" and "4" mark items 3 and 4.
    // Autostart "True" enables Autoclose, which stays unchecked.
    const Case cases[] = {
        {"DA", "1", 0, false, false}, {"DA", "7", 0, false, false},          {"DA", "3", 3, false, false},
        {"DA", "4", 4, false, false}, {"Autostart", "True", 0, false, true},
    };
    for (const Case& c : cases) {
        notFirstRun();
        writeSetting(QLatin1String(c.key), QLatin1String(c.text));
        const gui::MainMenus& m = start().window()->menus();
        EXPECT_TRUE(m.defaultActions[std::size_t(c.checkedAction)]->isChecked()) << c.key << "=" << c.text;
        EXPECT_EQ(m.autoclose->isEnabled(), c.autocloseEnabled) << c.key << "=" << c.text;
        // The shell is dropped and the file removed, so the next case starts from an empty store
        // plus its own key.
        m_shell.reset();
        QFile::remove(m_env.settingsFile());
    }

    // Autoclose on with Autostart off: checked but cannot be switched.
    notFirstRun();
    writeSetting(QStringLiteral("Autoclose"), QStringLiteral("True"));
    const gui::MainMenus& m = start().window()->menus();
    EXPECT_TRUE(m.autoclose->isChecked());
    EXPECT_FALSE(m.autoclose->isEnabled());
    // Switching Autostart on enables Autoclose and keeps the check that was read from the file.
    m.autostart->trigger(); // Autostart on: Autoclose enabled with its old mark
    EXPECT_TRUE(m.autoclose->isEnabled());
    EXPECT_TRUE(m.autoclose->isChecked());
}

// "maybe" is neither "True" nor "False". The expected result is show hidden unchecked, so the pane
// lists only seen.txt. Triggering the action afterwards marks it, shows the dot file and stores
// "True".
TEST_F(ShellTest, AnUnreadableHiddenValueHidesDotFiles) {
    notFirstRun();
    const QString folder = path(QStringLiteral("files"));
    QDir().mkpath(folder);
    // Opening a file for writing creates it empty, and the QFile closes it at the end of each
    // pass.
    for (const char* name : {"seen.txt", ".hidden.txt"}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    writeSetting(QStringLiteral("Dir"), folder);
    writeSetting(QStringLiteral("Hidden"), QStringLiteral("maybe"));
    AppShell& shell = start();
    EXPECT_FALSE(shell.window()->menus().showHidden->isChecked());
    EXPECT_EQ(shell.window()->filePane()->names(), QStringList{QStringLiteral("seen.txt")});

    shell.window()->menus().showHidden->trigger();
    EXPECT_TRUE(shell.window()->filePane()->names().contains(QStringLiteral(".hidden.txt")));
    EXPECT_EQ(readSetting(QStringLiteral("Hidden")).toString(), QStringLiteral("True"));
}

// Each case triggers one checkable action once from its default. Show hidden goes from "True" to
// "False", and every other action goes from "False" to "True". The saved file must then hold every
// key of optionKeys, not just the changed one. Outpath must hold the target typed in the window,
// and Dir and Drive must hold the window's current values.
TEST_F(ShellTest, EveryOptionCommandSavesAllOptionKeysWithTheTypedTarget) {
    struct Case {
        const char* name;
        // A pointer to member lets one loop pick each case's action out of MainMenus.
        QAction* gui::MainMenus::*action;
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"Minimize to tray", &gui::MainMenus::minimizeToTray, "ToTray", "True"},
        {"Always on Top", &gui::MainMenus::alwaysOnTop, "OnTop", "True"},
        {"Autostart", &gui::MainMenus::autostart, "Autostart", "True"},
        {"Show hidden", &gui::MainMenus::showHidden, "Hidden", "False"},
        {"Lock Dock Mode", &gui::MainMenus::lockDockMode, "LockDock", "True"},
        {"Don't ignore errors", &gui::MainMenus::dontIgnoreErrors, "DEE", "True"},
    };
    for (const Case& c : cases) {
        notFirstRun();
        AppShell& shell = start();
        // The target is typed before the trigger, so the save that the option command makes has to
        // pick it up from the window.
        shell.window()->setTargetFolder(QStringLiteral("/typed/target"));
        (shell.window()->menus().*c.action)->trigger();
        // A separate QSettings reads what the shell wrote, inside the "Settings" group.
        QSettings raw(m_env.settingsFile(), QSettings::IniFormat);
        raw.beginGroup(QStringLiteral("Settings"));
        for (const QString& key : platform::SettingsStore::optionKeys())
            EXPECT_TRUE(raw.contains(key)) << c.name << ": " << key.toStdString();
        EXPECT_EQ(raw.value(QLatin1String(c.key)).toString(), QLatin1String(c.text)) << c.name;
        EXPECT_EQ(raw.value(QStringLiteral("Outpath")).toString(), QStringLiteral("/typed/target")) << c.name;
        EXPECT_EQ(raw.value(QStringLiteral("Dir")).toString(), shell.window()->folder()) << c.name;
        EXPECT_EQ(raw.value(QStringLiteral("Drive")).toString(), shell.window()->drive()) << c.name;
        m_shell.reset();
        QFile::remove(m_env.settingsFile());
    }

    notFirstRun();
    AppShell& shell = start();
    // Item 3 stores DA as "3". restart closes the window, so the shutdown runs, then loads
    // DefaultAction::Resume from the file.
    shell.window()->menus().defaultActions[3]->trigger(); // "Resume"
    EXPECT_EQ(readSetting(QStringLiteral("DA")).toString(), QStringLiteral("3"));
    EXPECT_EQ(restart().window()->options().defaultAction, vxn::DefaultAction::Resume);
}

TEST_F(ShellTest, ASettingsFileThatCannotBeWrittenKeepsTheOptionsInMemory) {
    notFirstRun();
    writeSetting(QStringLiteral("OnTop"), QStringLiteral("False"));
    // The settings file replaced by a folder: every save fails from now on.
    QFile::remove(m_env.settingsFile());
    // A folder at the settings file's path makes every save fail. The option change still shows in
    // memory and in the menu, saveSettings returns false, and closing still ends the shell exactly
    // once.
    QDir().mkpath(m_env.settingsFile());
    AppShell& shell = start();
    shell.window()->menus().lockDockMode->trigger();
    EXPECT_TRUE(shell.window()->options().lockDock);
    EXPECT_TRUE(shell.window()->menus().lockDockMode->isChecked());
    EXPECT_FALSE(shell.saveSettings());
    // The spy is attached before the close so that its single emission is counted.
    QSignalSpy ended(&shell, &AppShell::ended);
    shell.window()->close();
    EXPECT_EQ(ended.count(), 1);
}

// The item's mark follows whether the entry file exists. No "ST" key is stored in either state.
TEST_F(ShellTest, SendToItemSwitchesTheEntryAndItsMarkFollowsTheFile) {
    AppShell& shell = start(); // first run: the entry is there
    QAction* item = shell.window()->menus().showSendToIcon;
    ASSERT_TRUE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(shell.sendTo().exists());
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(shell.sendTo().exists());
    EXPECT_TRUE(item->isChecked());
    EXPECT_FALSE(readSetting(QStringLiteral("ST")).isValid()); // nothing stored about it

    // Deleted outside: the next start shows it unchecked, and the item makes it again.
    QFile::remove(shell.sendTo().filePath());
    AppShell& next = restart();
    QAction* again = next.window()->menus().showSendToIcon;
    EXPECT_FALSE(again->isChecked());
    again->trigger();
    EXPECT_TRUE(next.sendTo().exists());
    EXPECT_TRUE(again->isChecked());
}

TEST_F(ShellTest, SendToItemStaysUncheckedWhenTheEntryCannotBeWritten) {
    notFirstRun();
    QDir().mkpath(m_env.dataHome);
    // A plain file named Thunar stands where the folder holding the entry must be, so the entry
    // cannot be made. The item stays unchecked even after it is triggered.
    QFile blocker(m_env.dataHome + QStringLiteral("/Thunar"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppShell& shell = start();
    QAction* item = shell.window()->menus().showSendToIcon;
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(item->isChecked());
}

} // namespace

} // namespace vxn::shell
