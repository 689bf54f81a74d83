// The main window's size in the settings store: "WindowSize" as "<width>x<height>".

#include "platform/settingsstore.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vxn::platform {

namespace {

class WindowSizeSettingsTest : public ::testing::Test {
  public:
    // A folder inside the temporary directory, so no test touches the user's real settings.
    QString iniPath() const { return m_tmp.filePath(QStringLiteral("VxN/VxN.ini")); }
    // 354x244 is the size every rejected text must fall back to.
    static StoredSettings Defaults() {
        StoredSettings d;
        d.outpath = QStringLiteral("/home/u/newfiles");
        d.windowSize = QSize(354, 244);
        return d;
    }
    QTemporaryDir m_tmp;
};

TEST_F(WindowSizeSettingsTest, StoredTextReadsAsASizeOrKeepsTheDefault) {
    struct Case {
        const char* text;
        QSize expected;
    };
    // Spaces around the numbers and a capital X are accepted, 1x1 is the smallest size kept; zero
    // or negative sides, one or three numbers, letters, an empty text, 200000 wide and a comma all
    // keep the default.
    const Case cases[] = {
        {"900x600", {900, 600}}, {" 1024 X 768 ", {1024, 768}}, {"354x244", {354, 244}},
        {"1x1", {1, 1}},         {"0x600", {354, 244}},         {"-5x10", {354, 244}},
        {"900", {354, 244}},     {"900x600x3", {354, 244}},     {"axb", {354, 244}},
        {"", {354, 244}},        {"200000x600", {354, 244}},    {"900,600", {354, 244}},
    };
    for (const Case& c : cases) {
        // Removed for each case so a value from the case before cannot linger.
        QFile::remove(iniPath());
        {
            // Scoped so QSettings writes the file when destroyed, before SettingsStore reads it.
            QSettings s(iniPath(), QSettings::IniFormat);
            s.setValue(QStringLiteral("Settings/WindowSize"), QLatin1String(c.text));
        }
        // A fresh store each time, so nothing read earlier is kept between cases.
        EXPECT_EQ(SettingsStore(iniPath()).loadSettings(Defaults()).windowSize, c.expected) << c.text;
    }
}

TEST_F(WindowSizeSettingsTest, TheSizeRoundTripsBesideTheOtherKeys) {
    SettingsStore store(iniPath());
    StoredSettings s = Defaults();
    s.windowSize = QSize(777, 555);
    s.options.onTop = true;
    ASSERT_TRUE(store.saveSettings(s));
    QSettings raw(iniPath(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("Settings/WindowSize")).toString(), QStringLiteral("777x555"));
    // Booleans are stored as the text "True".
    EXPECT_EQ(raw.value(QStringLiteral("Settings/OnTop")).toString(), QStringLiteral("True"));
    // The whole loaded struct must equal what was saved, not only the size.
    EXPECT_EQ(store.loadSettings(Defaults()), s);
    // The window size is stored with the settings but is not one of the option keys.
    EXPECT_FALSE(SettingsStore::optionKeys().contains(QStringLiteral("WindowSize")));

    // A later save with another size replaces it.
    s.windowSize = QSize(400, 300);
    ASSERT_TRUE(store.saveSettings(s));
    EXPECT_EQ(store.loadSettings(Defaults()).windowSize, QSize(400, 300));
}

TEST_F(WindowSizeSettingsTest, AnOldFileWithoutTheKeyGivesTheDefaultAndAnInvalidSizeIsNotWritten) {
    {
        QSettings old(iniPath(), QSettings::IniFormat);
        old.setValue(QStringLiteral("Settings/Outpath"), QStringLiteral("/data/out"));
        old.setValue(QStringLiteral("Settings/OnTop"), QStringLiteral("True"));
    }
    SettingsStore store(iniPath());
    const StoredSettings loaded = store.loadSettings(Defaults());
    EXPECT_EQ(loaded.windowSize, QSize(354, 244));
    EXPECT_EQ(loaded.outpath, QStringLiteral("/data/out"));

    StoredSettings noSize = loaded;
    // QSize() is invalid, so the save must leave the key out and a later load falls back to the
    // default.
    noSize.windowSize = QSize();
    ASSERT_TRUE(store.saveSettings(noSize));
    EXPECT_FALSE(QSettings(iniPath(), QSettings::IniFormat).contains(QStringLiteral("Settings/WindowSize")));
}

TEST(WindowSizeText, ParsesAndWritesTheSameForm) {
    // 1x99999 round-trips while 200000 was rejected above, so the upper limit lies between them.
    for (const QSize& size : {QSize(354, 244), QSize(1920, 1080), QSize(1, 99999)})
        EXPECT_EQ(SettingsStore::parseWindowSize(SettingsStore::windowSizeText(size)), size);
    EXPECT_EQ(SettingsStore::windowSizeText(QSize(900, 600)), QStringLiteral("900x600"));
    // A bare "x" has no numbers and parses to an invalid size.
    EXPECT_FALSE(SettingsStore::parseWindowSize(QStringLiteral("x")).isValid());
}

} // namespace

} // namespace vxn::platform
