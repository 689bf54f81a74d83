/*
 * Checks SettingsStore against a real INI file in a per-test temporary folder. Each test builds a
 * store on iniPath(), sometimes plants text directly through QSettings or QFile, then reads it
 * back through loadSettings, appFolder and blockSizeText or inspects the raw file with fileText.
 * Defaults() supplies the fallback paths that loadSettings returns for keys absent from the file.
 * Because QTemporaryDir is a fixture member, each test starts with no file.
 */
#include "platform/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vxn::platform {

namespace {

class SettingsStoreTest : public ::testing::Test {
  public:
    // The file sits one folder below the temporary root, so a save has to create the VxN folder;
    // the unwritable-store test depends on this by putting a plain file in that place.
    QString iniPath() const { return m_tmp.filePath(QStringLiteral("VxN/VxN.ini")); }
    // Writes into the Settings group through QSettings, so the value gets QSettings' own escaping;
    // the object is destroyed at the end of the call, which syncs it to disk before the store
    // opens the file.
    void write(const QString& key, const QString& value) {
        QSettings s(iniPath(), QSettings::IniFormat);
        s.setValue(QStringLiteral("Settings/") + key, value);
    }
    QString fileText() const {
        QFile f(iniPath());
        // A missing or unreadable file yields an empty string, so later contains() checks simply
        // fail.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Only the three paths differ from a default-constructed StoredSettings; the options keep
    // their defaults, which the empty-store test pins down as hidden on, every other switch off,
    // and Ask.
    static StoredSettings Defaults() {
        StoredSettings d;
        d.outpath = QStringLiteral("/home/u/newfiles");
        d.drive = QStringLiteral("/home/u");
        d.dir = QStringLiteral("/home/u");
        return d;
    }

    QTemporaryDir m_tmp;
};

TEST_F(SettingsStoreTest, AnEmptyStoreGivesTheDefaults) {
    SettingsStore store(iniPath());
    const StoredSettings s = store.loadSettings(Defaults());
    EXPECT_EQ(s, Defaults());
    EXPECT_TRUE(s.options.hidden);
    EXPECT_FALSE(s.options.toTray || s.options.autostart || s.options.onTop || s.options.autoclose ||
                 s.options.lockDock || s.options.stopOnReadError);
    EXPECT_EQ(s.options.defaultAction, vxn::DefaultAction::Ask);
    // With nothing stored, the app folder reads as an empty string while the block size reads as
    // the text "0".
    EXPECT_EQ(store.appFolder(), QString());
    EXPECT_EQ(store.blockSizeText(), QStringLiteral("0"));
}

TEST_F(SettingsStoreTest, StoredTextsReadAsTheRulesSay) {
    struct Case {
        const char* key;
        const char* text;
        // A pointer to the bool member under test, so one loop checks every switch.
        bool WindowOptions::*field;
        bool expected;
    };
    const Case switches[] = {
        {"ToTray", "True", &WindowOptions::toTray, true},
        {"ToTray", "False", &WindowOptions::toTray, false},
        {"ToTray", "true", &WindowOptions::toTray, true},
        {"ToTray", "1", &WindowOptions::toTray, true},
        {"ToTray", "yes", &WindowOptions::toTray, false},
        {"Autostart", "True", &WindowOptions::autostart, true},
        {"OnTop", "True", &WindowOptions::onTop, true},
        {"Autoclose", "True", &WindowOptions::autoclose, true},
        {"LockDock", "True", &WindowOptions::lockDock, true},
        {"DEE", "True", &WindowOptions::stopOnReadError, true},
        {"DEE", "???", &WindowOptions::stopOnReadError, false},
        // Unreadable means off, although a missing "Hidden" means on.
        {"Hidden", "garbage", &WindowOptions::hidden, false},
        {"Hidden", "", &WindowOptions::hidden, false},
        {"Hidden", "0", &WindowOptions::hidden, false},
        {"Hidden", "False", &WindowOptions::hidden, false},
        {"Hidden", "True", &WindowOptions::hidden, true},
    };
    for (const Case& c : switches) {
        // Removing the file on each pass keeps an earlier case's key from affecting a later one.
        QFile::remove(iniPath());
        write(QLatin1String(c.key), QLatin1String(c.text));
        const StoredSettings s = SettingsStore(iniPath()).loadSettings(Defaults());
        EXPECT_EQ(s.options.*c.field, c.expected) << c.key << "=" << c.text;
    }

    using vxn::DefaultAction;
    // Only 2, 3 and 4 select a non-Ask action; 0, 1, out-of-range numbers such as 5 or 7,
    // negatives and non-numeric or empty text all read as Ask.
    const std::pair<const char*, DefaultAction> actions[] = {
        {"0", DefaultAction::Ask},    {"1", DefaultAction::Ask},  {"2", DefaultAction::Rewrite},
        {"3", DefaultAction::Resume}, {"4", DefaultAction::Skip}, {"5", DefaultAction::Ask},
        {"7", DefaultAction::Ask},    {"-2", DefaultAction::Ask}, {"x", DefaultAction::Ask},
        {"", DefaultAction::Ask}};
    for (const auto& [text, expected] : actions) {
        QFile::remove(iniPath());
        write(QStringLiteral("DA"), QLatin1String(text));
        EXPECT_EQ(SettingsStore(iniPath()).loadSettings(Defaults()).options.defaultAction, expected)
            << "DA=" << text;
    }
}

TEST_F(SettingsStoreTest, SaveWritesEveryOptionKeyInItsTextForm) {
    SettingsStore store(iniPath());
    StoredSettings s;
    // A comma and non-ASCII letters must survive both the save and the final round-trip
    // comparison.
    s.outpath = QStringLiteral("/data/out, with comma/ünï");
    s.drive = QStringLiteral("/data");
    s.dir = QStringLiteral("/data/in");
    s.options.toTray = true;
    s.options.onTop = true;
    s.options.hidden = false;
    s.options.stopOnReadError = true;
    s.options.defaultAction = vxn::DefaultAction::Resume;
    ASSERT_TRUE(store.saveSettings(s));

    const QString text = fileText();
    // Switches are written as True/False and the action as its number; RetryPasses, KeepAwake and
    // Notify are not set on s, so these lines check the values a fresh StoredSettings saves for
    // them.
    for (const char* line : {"ToTray=True", "Autostart=False", "OnTop=True", "Autoclose=False", "DA=3",
                             "Hidden=False", "LockDock=False", "DEE=True", "RetryPasses=1", "KeepAwake=True",
                             "Notify=True", "Drive=/data", "Dir=/data/in"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line << "\n" << text.toStdString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Settings]")));
    QSettings raw(iniPath(), QSettings::IniFormat);
    raw.beginGroup(QStringLiteral("Settings"));
    // Every key that optionKeys lists must be present after a save, and there must be 18 of them.
    for (const QString& key : SettingsStore::optionKeys())
        EXPECT_TRUE(raw.contains(key)) << key.toStdString();
    EXPECT_EQ(SettingsStore::optionKeys().size(), 18);

    // Loading with different defaults must still return the saved values, which shows every field
    // was written.
    EXPECT_EQ(store.loadSettings(Defaults()), s);
}

TEST_F(SettingsStoreTest, OtherKeysAreKeptBySaves) {
    SettingsStore store(iniPath());
    // Block size and app folder are written apart from the option set; the later saveSettings must
    // leave them in the file, the block size under the key BSize.
    ASSERT_TRUE(store.setAppFolder(QStringLiteral("/opt/vexanor")));
    ASSERT_TRUE(store.setBlockSize(4096));
    ASSERT_TRUE(store.saveSettings(Defaults()));
    EXPECT_EQ(store.appFolder(), QStringLiteral("/opt/vexanor"));
    EXPECT_EQ(store.blockSizeText(), QStringLiteral("4096"));
    EXPECT_TRUE(fileText().contains(QStringLiteral("BSize=4096")));
}

TEST_F(SettingsStoreTest, AHandEditedPathWithCommasReadsWhole) {
    QDir().mkpath(m_tmp.filePath(QStringLiteral("VxN")));
    QFile f(iniPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Written raw rather than through QSettings, because QSettings reads an unquoted comma in an
    // INI value as a list; the store must still return the whole path.
    f.write("[Settings]\nOutpath=/data/a,b\n");
    f.close();
    EXPECT_EQ(SettingsStore(iniPath()).loadSettings(Defaults()).outpath, QStringLiteral("/data/a,b"));
}

TEST_F(SettingsStoreTest, AStoreThatCannotBeWrittenSaysSoAndStillReadsDefaults) {
    // A plain file where the settings folder should be: nothing can be created below it.
    QFile blocker(m_tmp.filePath(QStringLiteral("VxN")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsStore store(iniPath());
    // Each write reports false, and reads fall back to the defaults and an empty app folder.
    EXPECT_FALSE(store.saveSettings(Defaults()));
    EXPECT_FALSE(store.setBlockSize(512));
    EXPECT_FALSE(store.setAppFolder(QStringLiteral("/x")));
    EXPECT_EQ(store.loadSettings(Defaults()), Defaults());
    EXPECT_EQ(store.appFolder(), QString());
}

} // namespace

} // namespace vxn::platform
