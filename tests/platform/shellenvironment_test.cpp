/*
 * Checks that ShellEnvironment::fromSystem derives its settings file, data folder and send-to
 * folder from XDG_CONFIG_HOME and XDG_DATA_HOME, falling back to folders under HOME. SystemFolders
 * sets the three variables for a single case and restores them when destroyed, so each loop pass
 * sees only its own environment. The table covers set, unset, unnormalised and relative values; a
 * relative value counts as unset, so "conf" gives /h/.config/VxN/VxN.ini.
 */
#include "platform/shellenvironment.h"

#include <QDir>
#include <QStandardPaths>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace vxn::platform {

namespace {

// Sets XDG_CONFIG_HOME, XDG_DATA_HOME and HOME for one case (an empty value unsets it) and puts the
// real locations back afterwards, with QStandardPaths' test mode off so the real lookup is seen.
class SystemFolders {
  public:
    SystemFolders(const char* config, const char* data, const char* home) {
        // Test mode would redirect QStandardPaths to test folders and hide the variables under
        // test.
        QStandardPaths::setTestModeEnabled(false);
        set("XDG_CONFIG_HOME", config);
        set("XDG_DATA_HOME", data);
        set("HOME", home);
    }
    ~SystemFolders() {
        // A null saved value marks a variable that was absent, which is unset again instead of
        // being set to an empty value.
        for (const auto& [name, value] : m_saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        // Test mode is left on for the tests that follow.
        QStandardPaths::setTestModeEnabled(true);
    }

  private:
    void set(const char* name, const char* value) {
        // Absence is recorded as a default-constructed array, so the destructor can tell it apart
        // from a saved value.
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        // An empty string means unset, as the "unset" row requires.
        if (*value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

TEST(ShellEnvironmentTest, FoldersFollowTheBaseDirectoryVariables) {
    struct Case {
        const char* name;
        const char *config, *data, *home;
        const char *settingsFile, *journalFolder, *sendToFolder;
    };
    const Case cases[] = {
        {"set", "/x/conf", "/x/data", "/h", "/x/conf/VxN/VxN.ini", "/x/data/VxN", "/x/data/Thunar/sendto"},
        {"unset", "", "", "/h", "/h/.config/VxN/VxN.ini", "/h/.local/share/VxN",
         "/h/.local/share/Thunar/sendto"},
        {"trailing and doubled separators", "/x//conf/", "/x/data//", "/h", "/x/conf/VxN/VxN.ini",
         "/x/data/VxN", "/x/data/Thunar/sendto"},
        {"relative values are ignored", "conf", "./data", "/h", "/h/.config/VxN/VxN.ini",
         "/h/.local/share/VxN", "/h/.local/share/Thunar/sendto"},
    };
    for (const Case& c : cases) {
        // Scoped to the loop body, so the variables are restored before the next case.
        SystemFolders folders(c.config, c.data, c.home);
        const ShellEnvironment env = ShellEnvironment::fromSystem();
        EXPECT_EQ(env.settingsFile(), QLatin1String(c.settingsFile)) << c.name;
        EXPECT_EQ(env.dataFolder(), QLatin1String(c.journalFolder)) << c.name;
        EXPECT_EQ(env.sendToFolder(), QLatin1String(c.sendToFolder)) << c.name;
        EXPECT_EQ(env.homeFolder, QLatin1String(c.home)) << c.name;
    }
}

} // namespace

} // namespace vxn::platform
