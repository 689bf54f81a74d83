#include "gui/panes/filepane.h"
#include "platform/sendtoshortcut.h"
#include "shell/trayicon.h"
#include "tests/shell/shellfixture.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

namespace vxn::shell {

namespace {

TEST_F(ShellTest, AnEmptyStoreShowsTheDefaultMarks) {
    notFirstRun();
    const gui::MainMenus& m = start().window()->menus();
    for (QAction* off : {m.mnuOp1, m.mnuOp2, m.mnuOp3, m.mnuOp4, m.mnuLDM, m.mnuDEE})
        EXPECT_FALSE(off->isChecked()) << off->objectName().toStdString();
    EXPECT_TRUE(m.mnuOp6->isChecked());
    EXPECT_TRUE(m.mnuo5[0]->isChecked());
    EXPECT_FALSE(m.mnuOp4->isEnabled());
    EXPECT_FALSE(m_shell->trayIcon()->isPresent());
}

TEST_F(ShellTest, StoredValuesSetTheMarks) {
    struct Case {
        const char* key;
        const char* text;
        int checkedAction; // the default-action item that carries the mark
        bool autocloseChecked, autocloseEnabled;
    };
    const Case cases[] = {
        {"DA", "1", 0, false, false}, {"DA", "7", 0, false, false},          {"DA", "3", 3, false, false},
        {"DA", "4", 4, false, false}, {"Autostart", "True", 0, false, true},
    };
    for (const Case& c : cases) {
        notFirstRun();
        writeSetting(QLatin1String(c.key), QLatin1String(c.text));
        const gui::MainMenus& m = start().window()->menus();
        EXPECT_TRUE(m.mnuo5[std::size_t(c.checkedAction)]->isChecked()) << c.key << "=" << c.text;
        EXPECT_EQ(m.mnuOp4->isEnabled(), c.autocloseEnabled) << c.key << "=" << c.text;
        m_shell.reset();
        QFile::remove(m_env.settingsFile());
    }

    // Autoclose on with Autostart off: checked but cannot be switched.
    notFirstRun();
    writeSetting(QStringLiteral("Autoclose"), QStringLiteral("True"));
    const gui::MainMenus& m = start().window()->menus();
    EXPECT_TRUE(m.mnuOp4->isChecked());
    EXPECT_FALSE(m.mnuOp4->isEnabled());
    m.mnuOp2->trigger(); // Autostart on: Autoclose enabled with its old mark
    EXPECT_TRUE(m.mnuOp4->isEnabled());
    EXPECT_TRUE(m.mnuOp4->isChecked());
}

TEST_F(ShellTest, AnUnreadableHiddenValueHidesDotFiles) {
    notFirstRun();
    const QString folder = path(QStringLiteral("files"));
    QDir().mkpath(folder);
    for (const char* name : {"seen.txt", ".hidden.txt"}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    writeSetting(QStringLiteral("Dir"), folder);
    writeSetting(QStringLiteral("Hidden"), QStringLiteral("maybe"));
    AppShell& shell = start();
    EXPECT_FALSE(shell.window()->menus().mnuOp6->isChecked());
    EXPECT_EQ(shell.window()->filePane()->names(), QStringList{QStringLiteral("seen.txt")});

    shell.window()->menus().mnuOp6->trigger();
    EXPECT_TRUE(shell.window()->filePane()->names().contains(QStringLiteral(".hidden.txt")));
    EXPECT_EQ(readSetting(QStringLiteral("Hidden")).toString(), QStringLiteral("True"));
}

TEST_F(ShellTest, EveryOptionCommandSavesAllOptionKeysWithTheTypedTarget) {
    struct Case {
        const char* name;
        QAction* gui::MainMenus::*action;
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"Minimize to tray", &gui::MainMenus::mnuOp1, "ToTray", "True"},
        {"Always on Top", &gui::MainMenus::mnuOp3, "OnTop", "True"},
        {"Autostart", &gui::MainMenus::mnuOp2, "Autostart", "True"},
        {"Show hidden", &gui::MainMenus::mnuOp6, "Hidden", "False"},
        {"Lock Dock Mode", &gui::MainMenus::mnuLDM, "LockDock", "True"},
        {"Don't ignore errors", &gui::MainMenus::mnuDEE, "DEE", "True"},
    };
    for (const Case& c : cases) {
        notFirstRun();
        AppShell& shell = start();
        shell.window()->setTargetFolder(QStringLiteral("/typed/target"));
        (shell.window()->menus().*c.action)->trigger();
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
    shell.window()->menus().mnuo5[3]->trigger(); // "Resume"
    EXPECT_EQ(readSetting(QStringLiteral("DA")).toString(), QStringLiteral("3"));
    EXPECT_EQ(restart().window()->options().defaultAction, 3);
}

TEST_F(ShellTest, ASettingsFileThatCannotBeWrittenKeepsTheOptionsInMemory) {
    notFirstRun();
    writeSetting(QStringLiteral("OnTop"), QStringLiteral("False"));
    // The settings file replaced by a folder: every save fails from now on.
    QFile::remove(m_env.settingsFile());
    QDir().mkpath(m_env.settingsFile());
    AppShell& shell = start();
    shell.window()->menus().mnuLDM->trigger();
    EXPECT_TRUE(shell.window()->options().lockDock);
    EXPECT_TRUE(shell.window()->menus().mnuLDM->isChecked());
    EXPECT_FALSE(shell.saveSettings());
    QSignalSpy ended(&shell, &AppShell::ended);
    shell.window()->close();
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(ShellTest, SendToItemSwitchesTheEntryAndItsMarkFollowsTheFile) {
    AppShell& shell = start(); // first run: the entry is there
    QAction* item = shell.window()->menus().mnuST;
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
    QAction* again = next.window()->menus().mnuST;
    EXPECT_FALSE(again->isChecked());
    again->trigger();
    EXPECT_TRUE(next.sendTo().exists());
    EXPECT_TRUE(again->isChecked());
}

TEST_F(ShellTest, SendToItemStaysUncheckedWhenTheEntryCannotBeWritten) {
    notFirstRun();
    QDir().mkpath(m_env.dataHome);
    QFile blocker(m_env.dataHome + QStringLiteral("/Thunar"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppShell& shell = start();
    QAction* item = shell.window()->menus().mnuST;
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(item->isChecked());
}

} // namespace

} // namespace vxn::shell
