#pragma once

#include "engine/journal/journal.h"
#include "engine/journal/journalrecord.h"
#include "gui/copylist/copylistmodel.h"
#include "gui/window/mainwindow.h"
#include "platform/shellenvironment.h"
#include "shell/appshell.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace vxn::shell {

// Private home, configuration, data and Send To folders, a stand-in program file, and a shell
// started over them. Whether the desktop has a tray is the test's choice.
class ShellTest : public ::testing::Test {
  public:
    ShellTest() {
        m_home = m_tmp.filePath(QStringLiteral("home"));
        QDir().mkpath(m_home);
        QDir().mkpath(m_tmp.filePath(QStringLiteral("prog")));
        m_env.programPath = m_tmp.filePath(QStringLiteral("prog/vxn"));
        QFile program(m_env.programPath);
        EXPECT_TRUE(program.open(QIODevice::WriteOnly));
        m_env.homeFolder = m_home;
        m_env.configHome = m_tmp.filePath(QStringLiteral("config"));
        m_env.dataHome = m_tmp.filePath(QStringLiteral("data"));
        m_env.trayAvailable = [this] { return m_trayAvailable; };
    }

    ~ShellTest() override { m_shell.reset(); }

    AppShell& start(const QStringList& arguments = {}) {
        m_shell.reset();
        m_shell = std::make_unique<AppShell>(m_env, arguments);
        m_shell->start();
        return *m_shell;
    }

    // Closes the window (the shutdown runs) and starts again.
    AppShell& restart(const QStringList& arguments = {}) {
        if (m_shell)
            m_shell->window()->close();
        return start(arguments);
    }

    // The settings file as a plain INI file, group "Settings".
    void writeSetting(const QString& key, const QString& value) {
        QSettings s(m_env.settingsFile(), QSettings::IniFormat);
        s.setValue(QStringLiteral("Settings/") + key, value);
    }
    QVariant readSetting(const QString& key) const {
        QSettings s(m_env.settingsFile(), QSettings::IniFormat);
        return s.value(QStringLiteral("Settings/") + key);
    }
    // Marks the program as run before, so no Send To entry is made.
    void notFirstRun() { writeSetting(QStringLiteral("App"), m_tmp.filePath(QStringLiteral("prog"))); }

    QString journalPath() const { return m_env.dataFolder() + QStringLiteral("/transact.vxn"); }
    // Writes the journal file exactly as given (duplicates and all).
    void writeJournal(const std::vector<vxn::JournalEntry>& entries) {
        QDir().mkpath(m_env.dataFolder());
        vxn::JournalRecord record;
        record.entries = entries;
        const std::vector<std::uint8_t> bytes = vxn::EncodeJournal(record);
        QFile f(journalPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    // The journal file as another start would read it; a running shell's queued changes are written
    // first, as its shutdown would.
    std::vector<vxn::JournalEntry> journal() const {
        if (m_shell && m_shell->journal())
            m_shell->journal()->flush();
        return vxn::Journal(journalPath().toStdString()).journalLoad().entries;
    }

    QStringList listTexts() const { return m_shell->window()->copyList()->texts(); }
    QList<bool> checks() const {
        QList<bool> marks;
        const gui::CopyListModel* list = m_shell->window()->copyList();
        for (int row = 0; row < list->count(); ++row)
            marks.append(list->isCheckedAt(row));
        return marks;
    }

    QString path(const QString& name) const { return m_tmp.filePath(name); }

    QTemporaryDir m_tmp;
    QString m_home;
    platform::ShellEnvironment m_env;
    bool m_trayAvailable = true;
    std::unique_ptr<AppShell> m_shell;
};

} // namespace vxn::shell
