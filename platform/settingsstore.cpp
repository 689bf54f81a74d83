/*
 * Reads and writes the program's options as text keys in one group of an INI file. loadSettings
 * starts from the caller's defaults and overwrites a field only when its key exists, turning text
 * into switches, the default action, bounded numbers and a window size. saveSettings builds the
 * reverse list of key/text pairs and passes it to writeAll. Every read and write opens its own
 * QSettings on the stored path and enters the group first, so no QSettings object is shared
 * between calls.
 */
#include "platform/settingsstore.h"

#include "engine/copy/conflictrule.h"

#include <QSettings>
#include <QStringList>

#include <optional>

namespace vxn::platform {

namespace {

// Every key, options and extras alike, lives under this group; text, loadSettings and writeAll all
// enter it, so a key written by one is found by the others.
const QString kGroup = QStringLiteral("Settings");
const QString kWindowSize = QStringLiteral("WindowSize");
// Beyond any screen: a larger stored number is a damaged file, not a size.
constexpr int kLargestSide = 100000;

// Writes exactly the spelling ReadSwitch compares against first, so a saved switch reads back
// unchanged.
QString BoolText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// A switch as stored: the program writes "True" and "False"; any letter case of those, and whole
// numbers (0 off, others on, as the original's conversion read them) are accepted too. Anything
// else is no truth value and reads as off.
bool ReadSwitch(const QString& text) {
    // Spaces from a hand-edited file are dropped before comparing: " true " reads as on.
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    bool isNumber = false;
    // Text such as "False" or "yes" fails the number parse, so isNumber stays false and the switch
    // is off; "-1" parses and reads as on.
    const qlonglong number = t.toLongLong(&isNumber);
    return isNumber && number != 0;
}

// The key's text, or nothing when it is missing. An INI value with unquoted commas comes back as a
// list; a hand-edited path may hold them.
// "DA" keeps the action's place in the old Default action menu: 0 ask, 2 rewrite, 3 resume, 4 skip.
// Any other text is Ask.
vxn::DefaultAction DefaultActionFromText(const QString& text) {
    // Exact comparison with no trimming: " 2" or "02" falls through to Ask.
    if (text == QLatin1String("2"))
        return vxn::DefaultAction::Rewrite;
    if (text == QLatin1String("3"))
        return vxn::DefaultAction::Resume;
    if (text == QLatin1String("4"))
        return vxn::DefaultAction::Skip;
    return vxn::DefaultAction::Ask;
}

// The inverse of DefaultActionFromText, so a saved action loads back as itself.
QString DefaultActionText(vxn::DefaultAction action) {
    switch (action) {
    case vxn::DefaultAction::Rewrite:
        return QStringLiteral("2");
    case vxn::DefaultAction::Resume:
        return QStringLiteral("3");
    case vxn::DefaultAction::Skip:
        return QStringLiteral("4");
    case vxn::DefaultAction::Ask:
        break;
    }
    // Ask breaks out of the switch to reach this line and is stored as "0".
    return QStringLiteral("0");
}

std::optional<QString> ReadText(const QSettings& settings, const QString& key) {
    // An absent key gives nullopt so callers keep their default; a key that is present but empty
    // still gives an empty string.
    if (!settings.contains(key))
        return std::nullopt;
    const QVariant value = settings.value(key);
    // QSettings hands back "a,b" as a two-item list; joining with a comma turns it back into one
    // text.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

} // namespace

const QStringList& SettingsStore::optionKeys() {
    // Exactly the eighteen keys saveSettings always writes; WindowSize, App and BSize are not
    // among them.
    static const QStringList keys{
        QStringLiteral("Outpath"),
        QStringLiteral("Drive"),
        QStringLiteral("Dir"),
        QStringLiteral("ToTray"),
        QStringLiteral("Autostart"),
        QStringLiteral("OnTop"),
        QStringLiteral("Autoclose"),
        QStringLiteral("DA"),
        QStringLiteral("Hidden"),
        QStringLiteral("LockDock"),
        QStringLiteral("DEE"),
        QStringLiteral("DamageMaps"),
        QStringLiteral("VerifyAfterCopy"),
        QStringLiteral("WaitForSource"),
        QStringLiteral("SafeNames"),
        QStringLiteral("RetryPasses"),
        QStringLiteral("KeepAwake"),
        QStringLiteral("Notify"),
    };
    return keys;
}

// Only the path is kept; the file is first opened by a read or a write.
SettingsStore::SettingsStore(const QString& iniPath) : m_path(iniPath) {}

// The lookup behind the single-key getters: `missing` is returned only for an absent key, not for
// an empty one.
QString SettingsStore::text(const QString& key, const QString& missing) const {
    QSettings settings(m_path, QSettings::IniFormat);
    settings.beginGroup(kGroup);
    return ReadText(settings, key).value_or(missing);
}

StoredSettings SettingsStore::loadSettings(const StoredSettings& defaults) const {
    StoredSettings s = defaults;
    QSettings settings(m_path, QSettings::IniFormat);
    settings.beginGroup(kGroup);
    // Each key on its own: a missing one keeps the default, the next is read regardless.
    const auto place = [&settings](const QString& key, QString& field) {
        // The text is taken as it stands, so an empty stored value replaces a non-empty default.
        if (const auto value = ReadText(settings, key))
            field = *value;
    };
    const auto flag = [&settings](const QString& key, bool& field) {
        if (const auto value = ReadText(settings, key))
            field = ReadSwitch(*value);
    };
    place(QStringLiteral("Outpath"), s.outpath);
    place(QStringLiteral("Drive"), s.drive);
    place(QStringLiteral("Dir"), s.dir);
    flag(QStringLiteral("ToTray"), s.options.toTray);
    flag(QStringLiteral("Autostart"), s.options.autostart);
    flag(QStringLiteral("OnTop"), s.options.onTop);
    flag(QStringLiteral("Autoclose"), s.options.autoclose);
    // A present "DA" with unknown text sets Ask rather than keeping the default's action.
    if (const auto da = ReadText(settings, QStringLiteral("DA")))
        s.options.defaultAction = DefaultActionFromText(*da);
    flag(QStringLiteral("Hidden"), s.options.hidden);
    flag(QStringLiteral("LockDock"), s.options.lockDock);
    flag(QStringLiteral("DEE"), s.options.stopOnReadError);
    flag(QStringLiteral("DamageMaps"), s.options.damageMaps);
    flag(QStringLiteral("VerifyAfterCopy"), s.options.verifyAfterCopy);
    flag(QStringLiteral("SafeNames"), s.options.safeNames);
    flag(QStringLiteral("KeepAwake"), s.options.keepAwake);
    flag(QStringLiteral("Notify"), s.options.notify);
    if (const auto wait = ReadText(settings, QStringLiteral("WaitForSource"))) {
        bool ok = false;
        const int seconds = wait->toInt(&ok);
        // At most one day of waiting: "90000", "-5" or "abc" leave the default's value in place.
        if (ok && seconds >= 0 && seconds <= 86400)
            s.options.waitForSource = seconds;
    }
    if (const auto passes = ReadText(settings, QStringLiteral("RetryPasses"))) {
        bool ok = false;
        const int count = passes->toInt(&ok);
        // "100" or a non-number keeps the default's count.
        if (ok && count >= 0 && count <= 99)
            s.options.retryPasses = count;
    }
    if (const auto size = ReadText(settings, kWindowSize)) {
        const QSize stored = parseWindowSize(*size);
        // An unreadable size such as "800x" leaves the default's window size.
        if (stored.isValid())
            s.windowSize = stored;
    }
    return s;
}

// All pairs are set in one QSettings session; keys not in the list stay in the file untouched.
bool SettingsStore::writeAll(const QList<std::pair<QString, QString>>& values) {
    QSettings settings(m_path, QSettings::IniFormat);
    settings.beginGroup(kGroup);
    for (const auto& [key, value] : values)
        settings.setValue(key, value);
    settings.endGroup();
    // Flushing now makes status() report this write's outcome before returning, instead of only
    // when the object is destroyed.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QSize SettingsStore::parseWindowSize(const QString& text) {
    // Splits on "x" in either case, keeping empty parts: " 1024 X 768 " gives "1024 " and " 768",
    // trimmed to 1024 by 768; "800x" gives an empty second part that fails toInt; "1x2x3" gives
    // three parts.
    const QStringList sides = text.trimmed().split(QLatin1Char('x'), Qt::KeepEmptyParts, Qt::CaseInsensitive);
    if (sides.size() != 2)
        return {};
    bool wideOk = false;
    bool highOk = false;
    const int width = sides[0].trimmed().toInt(&wideOk);
    const int height = sides[1].trimmed().toInt(&highOk);
    if (!wideOk || !highOk || width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide)
        return {};
    return {width, height};
}

QString SettingsStore::windowSizeText(const QSize& size) {
    // Always a lower-case "x" with no spaces, e.g. "1024x768", which parseWindowSize reads back.
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

bool SettingsStore::saveSettings(const StoredSettings& s) {
    const WindowOptions& o = s.options;
    // Switches go through BoolText and numbers through QString::number, the forms loadSettings
    // parses; the three paths are written as they are.
    QList<std::pair<QString, QString>> values{
        {QStringLiteral("Outpath"), s.outpath},
        {QStringLiteral("Drive"), s.drive},
        {QStringLiteral("Dir"), s.dir},
        {QStringLiteral("ToTray"), BoolText(o.toTray)},
        {QStringLiteral("Autostart"), BoolText(o.autostart)},
        {QStringLiteral("OnTop"), BoolText(o.onTop)},
        {QStringLiteral("Autoclose"), BoolText(o.autoclose)},
        {QStringLiteral("DA"), DefaultActionText(o.defaultAction)},
        {QStringLiteral("Hidden"), BoolText(o.hidden)},
        {QStringLiteral("LockDock"), BoolText(o.lockDock)},
        {QStringLiteral("DEE"), BoolText(o.stopOnReadError)},
        {QStringLiteral("DamageMaps"), BoolText(o.damageMaps)},
        {QStringLiteral("VerifyAfterCopy"), BoolText(o.verifyAfterCopy)},
        {QStringLiteral("WaitForSource"), QString::number(o.waitForSource)},
        {QStringLiteral("SafeNames"), BoolText(o.safeNames)},
        {QStringLiteral("RetryPasses"), QString::number(o.retryPasses)},
        {QStringLiteral("KeepAwake"), BoolText(o.keepAwake)},
        {QStringLiteral("Notify"), BoolText(o.notify)},
    };
    // An empty size (either side zero or below, as a default QSize is) is skipped, and any
    // WindowSize already in the file is left as it was.
    if (!s.windowSize.isEmpty())
        values.append({kWindowSize, windowSizeText(s.windowSize)});
    return writeAll(values);
}

QString SettingsStore::appFolder() const {
    return text(QStringLiteral("App"), QString());
}

bool SettingsStore::setAppFolder(const QString& folder) {
    return writeAll({{QStringLiteral("App"), folder}});
}

QString SettingsStore::blockSizeText() const {
    return text(QStringLiteral("BSize"), QStringLiteral("0"));
}

bool SettingsStore::setBlockSize(int blockSize) {
    // Written as decimal text with no bounds applied here; blockSizeText returns whatever text is
    // stored.
    return writeAll({{QStringLiteral("BSize"), QString::number(blockSize)}});
}

} // namespace vxn::platform
