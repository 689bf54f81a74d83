// The two options that steer how files are copied: damage maps and verify after copy, as the
// settings store keeps them.

#include "platform/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vxn::platform {

namespace {

// Keeps the settings file at VxN/VxN.ini in a fresh temporary folder; stored() reads one key of
// the [Settings] group back through QSettings, so the tests check the text the store wrote and not
// only what it loads.
class CopyOptionsSettingsTest : public ::testing::Test {
  public:
    QString iniPath() const { return m_tmp.filePath(QStringLiteral("VxN/VxN.ini")); }
    QString stored(const QString& key) const {
        QSettings s(iniPath(), QSettings::IniFormat);
        return s.value(QStringLiteral("Settings/") + key).toString();
    }
    // Makes the VxN folder first, since a fresh temporary folder lacks it, and truncates the file,
    // so each case starts from just the text given. The ASSERT inside returns from this helper
    // only.
    void writeRaw(const QByteArray& text) {
        QDir().mkpath(m_tmp.filePath(QStringLiteral("VxN")));
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    QTemporaryDir m_tmp;
};

TEST_F(CopyOptionsSettingsTest, AFileFromBeforeTheKeysGivesMapsOnAndVerifyOff) {
    // Every key an earlier version wrote, none of the new ones.
    writeRaw("[Settings]\nOutpath=/t\nDrive=/\nDir=/\nToTray=True\nAutostart=False\nOnTop=False\n"
             "Autoclose=False\nDA=3\nHidden=True\nLockDock=False\nDEE=True\nApp=/opt/vxn\nBSize=4096\n");
    // StoredSettings{} are the defaults the load falls back on for keys the file lacks.
    const StoredSettings s = SettingsStore(iniPath()).loadSettings(StoredSettings{});
    EXPECT_TRUE(s.options.damageMaps);
    EXPECT_FALSE(s.options.verifyAfterCopy);
    // The old keys still read as before.
    EXPECT_TRUE(s.options.toTray);
    // As the test expects, DEE=True reads as stopOnReadError and DA=3 as DefaultAction::Resume.
    EXPECT_TRUE(s.options.stopOnReadError);
    EXPECT_EQ(s.options.defaultAction, vxn::DefaultAction::Resume);

    // A missing key loads the same value as WindowOptions' own default, so old files and new
    // installs agree.
    const WindowOptions defaults;
    EXPECT_TRUE(defaults.damageMaps);
    EXPECT_FALSE(defaults.verifyAfterCopy);
}

TEST_F(CopyOptionsSettingsTest, EveryCombinationSurvivesASaveAndALoad) {
    struct Case {
        bool maps;
        bool verify;
        const char* mapsText;
        const char* verifyText;
    };
    const Case cases[] = {
        {true, false, "True", "False"},
        {false, false, "False", "False"},
        {true, true, "True", "True"},
        {false, true, "False", "True"},
    };
    for (const Case& c : cases) {
        // Removing the file before each case keeps values saved by an earlier case from showing
        // through.
        QFile::remove(iniPath());
        SettingsStore store(iniPath());
        StoredSettings s;
        s.options.damageMaps = c.maps;
        s.options.verifyAfterCopy = c.verify;
        // SafeNames gets the same value as DamageMaps, so its stored text is checked against
        // mapsText too.
        s.options.safeNames = c.maps; // the names switch rides along with the maps
        ASSERT_TRUE(store.saveSettings(s));
        EXPECT_EQ(stored(QStringLiteral("SafeNames")), QLatin1String(c.mapsText));
        EXPECT_EQ(stored(QStringLiteral("DamageMaps")), QLatin1String(c.mapsText)) << c.maps << c.verify;
        EXPECT_EQ(stored(QStringLiteral("VerifyAfterCopy")), QLatin1String(c.verifyText))
            << c.maps << c.verify;
        // Loaded over defaults that say the opposite: the stored values win.
        StoredSettings opposite;
        opposite.options.damageMaps = !c.maps;
        opposite.options.verifyAfterCopy = !c.verify;
        opposite.options.safeNames = !c.maps;
        // Comparing the whole StoredSettings checks all three switches at once, and that the load
        // changed nothing else.
        EXPECT_EQ(store.loadSettings(opposite), s) << c.maps << c.verify;
    }
    EXPECT_TRUE(SettingsStore::optionKeys().contains(QStringLiteral("DamageMaps")));
    EXPECT_TRUE(SettingsStore::optionKeys().contains(QStringLiteral("VerifyAfterCopy")));
}

TEST_F(CopyOptionsSettingsTest, HandWrittenValuesReadLikeTheOtherSwitches) {
    struct Case {
        const char* key;
        const char* text;
        // A pointer to member lets one loop check a different bool of WindowOptions per case, read
        // as s.options.*c.field.
        bool WindowOptions::*field;
        bool expected;
    };
    const Case cases[] = {
        {"DamageMaps", "False", &WindowOptions::damageMaps, false},
        {"DamageMaps", "0", &WindowOptions::damageMaps, false},
        {"DamageMaps", "true", &WindowOptions::damageMaps, true},
        // Not a truth value: off, although a missing key means on.
        {"DamageMaps", "maybe", &WindowOptions::damageMaps, false},
        {"VerifyAfterCopy", "TRUE", &WindowOptions::verifyAfterCopy, true},
        {"VerifyAfterCopy", "1", &WindowOptions::verifyAfterCopy, true},
        {"VerifyAfterCopy", "False", &WindowOptions::verifyAfterCopy, false},
        {"VerifyAfterCopy", "", &WindowOptions::verifyAfterCopy, false},
        {"SafeNames", "True", &WindowOptions::safeNames, true},
        {"SafeNames", "no", &WindowOptions::safeNames, false},
        {"KeepAwake", "False", &WindowOptions::keepAwake, false},
        {"KeepAwake", "True", &WindowOptions::keepAwake, true},
        {"Notify", "False", &WindowOptions::notify, false},
        {"Notify", "1", &WindowOptions::notify, true},
    };
    for (const Case& c : cases) {
        // The file holds only this one key, so every other option loads at its default.
        writeRaw(QByteArray("[Settings]\n") + c.key + "=" + c.text + "\n");
        const StoredSettings s = SettingsStore(iniPath()).loadSettings(StoredSettings{});
        EXPECT_EQ(s.options.*c.field, c.expected) << c.key << "=" << c.text;
    }
}

TEST_F(CopyOptionsSettingsTest, NumberOptionsAreStoredAndOutOfRangeTextKeepsTheDefault) {
    const struct {
        const char* key;
        const char* text;
        // Per the cases, text that is not a number or lies outside the accepted range keeps the
        // default: 600 for WaitForSource, 1 for RetryPasses. For example "-5" and "999999" give
        // 600, "100" gives 1, while 0 and 3600 are accepted.
        int WindowOptions::*field;
        int expected;
    } cases[] = {
        {"WaitForSource", "60", &WindowOptions::waitForSource, 60},
        {"WaitForSource", "0", &WindowOptions::waitForSource, 0},
        {"WaitForSource", "3600", &WindowOptions::waitForSource, 3600},
        {"WaitForSource", "later", &WindowOptions::waitForSource, 600},
        {"WaitForSource", "-5", &WindowOptions::waitForSource, 600},
        {"WaitForSource", "999999", &WindowOptions::waitForSource, 600},
        // Neighbours differ in length: a file rewritten within the same second at the same size may
        // be taken for unchanged.
        {"RetryPasses", "3", &WindowOptions::retryPasses, 3},
        {"RetryPasses", "100", &WindowOptions::retryPasses, 1},
        {"RetryPasses", "0", &WindowOptions::retryPasses, 0},
        {"RetryPasses", "twice", &WindowOptions::retryPasses, 1},
    };
    for (const auto& c : cases) {
        writeRaw(QByteArray("[Settings]\n") + c.key + "=" + c.text + "\n");
        EXPECT_EQ(SettingsStore(iniPath()).loadSettings(StoredSettings{}).options.*c.field, c.expected)
            << c.key << "=" << c.text;
    }
    // The save side: both numbers are written as plain decimal text and load back unchanged.
    QFile::remove(iniPath());
    SettingsStore store(iniPath());
    StoredSettings s;
    s.options.waitForSource = 60;
    s.options.retryPasses = 10;
    ASSERT_TRUE(store.saveSettings(s));
    EXPECT_EQ(stored(QStringLiteral("WaitForSource")), QStringLiteral("60"));
    EXPECT_EQ(stored(QStringLiteral("RetryPasses")), QStringLiteral("10"));
    const WindowOptions back = store.loadSettings(StoredSettings{}).options;
    EXPECT_EQ(back.waitForSource, 60);
    EXPECT_EQ(back.retryPasses, 10);
}

} // namespace

} // namespace vxn::platform
