/*
 * Tests SendToShortcut, which writes "send to" entries for several file managers. It covers the
 * quoting helpers for Exec values, key-file escapes and shell words; the place and executable bit
 * of each entry; and create, remove and exists over all entries together. It also covers the
 * entries' contents, read with a small key-file parser and an Exec splitter, for program folders
 * with awkward characters. Generated scripts are run with a recorder standing in for the program,
 * which writes its arguments and working folder to a file. desktop-file-validate and gio launch
 * check the entries with real tools.
 */
#include "platform/sendtoshortcut.h"
#include "tests/support/launchtools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vxn::platform {

namespace {

// An environment over private folders below `root`.
ShellEnvironment EnvBelow(const QString& root, const QString& programPath) {
    // Only these four fields are set, so every entry lands below root/data or root/config and
    // never in the real home.
    ShellEnvironment env;
    env.programPath = programPath;
    env.homeFolder = root + QStringLiteral("/home");
    env.configHome = root + QStringLiteral("/config");
    env.dataHome = root + QStringLiteral("/data");
    return env;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives empty bytes, which never matches a non-empty expected
    // text.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SendToShortcutTest, ExecArgumentsAreQuotedSoNoPathChangesTheCommand) {
    // The path is wrapped in double quotes. Inside them '"', '$', '`' and '\' get a backslash and
    // '%' is doubled, because Exec gives '%' a meaning of its own; ';', '&', '|', '<', '>' and
    // single quotes stay as they are. For example /opt/100%/vxn becomes "/opt/100%%/vxn".
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/vxn", "\"/usr/bin/vxn\""},
        {"/opt/my apps/vxn", "\"/opt/my apps/vxn\""},
        {"/opt/a\"b/vxn", "\"/opt/a\\\"b/vxn\""},
        {"/opt/$HOME/`id`/vxn", "\"/opt/\\$HOME/\\`id\\`/vxn\""},
        {"/opt/back\\slash/vxn", "\"/opt/back\\\\slash/vxn\""},
        {"/opt/100%/vxn", "\"/opt/100%%/vxn\""},
        {"/opt/it's;&|<>/vxn", "\"/opt/it's;&|<>/vxn\""},
    };
    for (const auto& [path, quoted] : cases)
        EXPECT_EQ(SendToShortcut::quoteExecArgument(QString::fromUtf8(path)), QString::fromUtf8(quoted))
            << path;
    // Key-file string escapes: a space becomes \s, a backslash \\, a tab \t and a newline \n.
    EXPECT_EQ(SendToShortcut::escapeValue(QStringLiteral(" a\\b\tc\nd")),
              QStringLiteral("\\sa\\\\b\\tc\\nd"));
}

TEST(SendToShortcutTest, ShellArgumentsAreSingleQuoted) {
    // Inside single quotes nothing is special, so only a quote needs work: it closes the quote,
    // adds an escaped quote and reopens. For example it's becomes 'it'\''s', and $( ), backticks
    // and double quotes pass through literally.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/vxn", "'/usr/bin/vxn'"},
        {"/opt/it's/vxn", "'/opt/it'\\''s/vxn'"},
        {"/opt/$(id) `x` \"q\"/vxn", "'/opt/$(id) `x` \"q\"/vxn'"},
        {"''", "''\\'''\\'''"},
    };
    for (const auto& [path, quoted] : cases)
        EXPECT_EQ(SendToShortcut::quoteShellArgument(QString::fromUtf8(path)), QString::fromUtf8(quoted))
            << path;
}

TEST(SendToShortcutTest, EntryHasTheFieldsOfTheShortcut) {
    QTemporaryDir tmp;
    const SendToShortcut entry(EnvBelow(tmp.path(), QStringLiteral("/opt/vexanor/bin/vxn")),
                               QStringLiteral("/opt/vexanor/bin/vexanor.png"));
    // Exec passes +st and then %F, the selected files; Path is the program's folder, which becomes
    // the working folder.
    EXPECT_EQ(entry.filePath(), tmp.filePath(QStringLiteral("data/Thunar/sendto/Vexanor.desktop")));
    EXPECT_EQ(entry.entryText(), QStringLiteral("[Desktop Entry]\n"
                                                "Type=Application\n"
                                                "Name=Vexanor\n"
                                                "Comment=Send To Vexanor\n"
                                                "Exec=\"/opt/vexanor/bin/vxn\" +st %F\n"
                                                "Path=/opt/vexanor/bin\n"
                                                "Icon=/opt/vexanor/bin/vexanor.png\n"));
    // filePath and entryText are those of the first entry, Thunar's.
    ASSERT_FALSE(entry.entries().isEmpty());
    EXPECT_EQ(entry.entries().first().path, entry.filePath());
    EXPECT_EQ(entry.entries().first().text, entry.entryText());
}

TEST(SendToShortcutTest, CreateRemoveAndExistsFollowTheFile) {
    QTemporaryDir tmp;
    const SendToShortcut entry(EnvBelow(tmp.filePath(QStringLiteral("a/b")), QStringLiteral("/usr/bin/vxn")),
                               {});
    EXPECT_FALSE(entry.exists());
    // create makes the missing folders a/b/data/...; calling it again overwrites the entry and
    // still succeeds.
    ASSERT_TRUE(entry.create()); // makes the missing folders
    EXPECT_TRUE(entry.exists());
    ASSERT_TRUE(entry.create()); // replaces
    EXPECT_TRUE(entry.remove());
    EXPECT_FALSE(entry.exists());
    // remove reports false when there is no file left to delete.
    EXPECT_FALSE(entry.remove());

    // A folder of that name is no entry.
    QDir().mkpath(entry.filePath());
    // exists wants a regular file, so a folder at the entry's path counts as no entry.
    EXPECT_FALSE(entry.exists());

    // A plain file where the folders should be: nothing can be written.
    QFile blocker(tmp.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Its root is a plain file, so no entry's folder can be made: create fails and no file appears
    // at any entry's path.
    const SendToShortcut blocked(
        EnvBelow(tmp.filePath(QStringLiteral("blocked")), QStringLiteral("/usr/bin/vxn")), {});
    EXPECT_FALSE(blocked.create());
    EXPECT_FALSE(blocked.exists());
    for (const SendToShortcut::Entry& e : blocked.entries())
        EXPECT_FALSE(QFileInfo::exists(e.path)) << e.path.toStdString();
}

// Where each file manager reads its entry, relative to the private root, and whether it must be
// executable.
struct EntryPlace {
    const char* path;
    bool executable;
};
// The order matches entries(), and later tests pick entries by these positions: 0 Thunar, 1 the
// kio service menu, 2 and 4 the two scripts, 3 the Nemo action, 5 file-manager actions. Scripts
// and the service menu must be executable.
constexpr EntryPlace kPlaces[] = {
    {"data/Thunar/sendto/Vexanor.desktop", false},
    {"data/kio/servicemenus/vexanor-sendto.desktop", true},
    {"data/nautilus/scripts/Send to Vexanor", true},
    {"data/nemo/actions/vexanor-sendto.nemo_action", false},
    {"config/caja/scripts/Send to Vexanor", true},
    {"data/file-manager/actions/vexanor-sendto.desktop", false},
};

TEST(SendToShortcutTest, EveryFileManagersEntryIsMadeAndRemovedTogether) {
    QTemporaryDir tmp;
    const SendToShortcut sendTo(EnvBelow(tmp.path(), QStringLiteral("/usr/bin/vxn")),
                                QStringLiteral("/usr/share/vexanor/vexanor.png"));
    const QList<SendToShortcut::Entry> entries = sendTo.entries();
    // entries() must have exactly these entries, in this order.
    ASSERT_EQ(entries.size(), qsizetype(std::size(kPlaces)));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].path, tmp.filePath(QString::fromUtf8(kPlaces[i].path)));
        EXPECT_EQ(entries[i].executable, kPlaces[i].executable) << kPlaces[i].path;
    }

    ASSERT_TRUE(sendTo.create());
    for (const auto& [path, executable] : kPlaces) {
        const QFileInfo info(tmp.filePath(QString::fromUtf8(path)));
        ASSERT_TRUE(info.isFile()) << path;
        EXPECT_EQ(info.isExecutable(), executable) << path;
    }
    for (const SendToShortcut::Entry& e : entries)
        EXPECT_EQ(ReadAll(e.path), e.text.toUtf8()) << e.path.toStdString();

    ASSERT_TRUE(sendTo.remove());
    for (const auto& [path, executable] : kPlaces)
        EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QString::fromUtf8(path)))) << path;
    // After the first remove nothing is left, so a second one reports false.
    EXPECT_FALSE(sendTo.remove()); // nothing left to delete
}

TEST(SendToShortcutTest, OneEntryThatCannotBeWrittenFailsTheCreateButNotTheOthers) {
    // Each place is blocked in turn, in a fresh folder, by a plain file standing where its parent
    // folder should be.
    for (const auto& [blockedPath, executable] : kPlaces) {
        QTemporaryDir tmp;
        const SendToShortcut sendTo(EnvBelow(tmp.path(), QStringLiteral("/usr/bin/vxn")), {});
        // A plain file where the entry's folder should be.
        const QString folder = QFileInfo(tmp.filePath(QString::fromUtf8(blockedPath))).path();
        // The blocker's own parent is made first, so the blocker file can be created.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        // create fails, yet still writes all the other entries.
        EXPECT_FALSE(sendTo.create()) << blockedPath;
        for (const auto& [path, x] : kPlaces)
            EXPECT_EQ(QFileInfo(tmp.filePath(QString::fromUtf8(path))).isFile(), path != blockedPath)
                << blockedPath << " blocked, " << path;
        // The check mark follows Thunar's entry alone.
        EXPECT_EQ(sendTo.exists(), QByteArray(blockedPath) != kPlaces[0].path) << blockedPath;
        // remove succeeds even though the blocked entry was never written, and leaves no entry
        // file behind.
        EXPECT_TRUE(sendTo.remove()) << blockedPath;
        for (const auto& [path, x] : kPlaces)
            EXPECT_FALSE(QFileInfo(tmp.filePath(QString::fromUtf8(path))).isFile()) << path;
    }
}

// The groups of a key file, each key's value with its string escapes undone.
using KeyFile = QMap<QString, QMap<QString, QString>>;
// Splits on '\n', skips blank and '#' lines, opens a group on a "[...]" line and splits every
// other line at its first '='. A group or key seen twice, a key before any group or a line without
// '=' fails the test, but parsing still goes on.
KeyFile ParseKeyFile(const QByteArray& bytes) {
    KeyFile groups;
    QString group;
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            EXPECT_FALSE(groups.contains(group)) << "group twice: " << group.toStdString();
            // Inserts the group even when it holds no keys, so it still shows in keys().
            groups[group];
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        EXPECT_GT(eq, 0) << line.toStdString();
        EXPECT_FALSE(group.isEmpty()) << "key before any group: " << line.toStdString();
        QString value;
        const QString raw = line.mid(eq + 1);
        for (qsizetype i = 0; i < raw.size(); ++i) {
            // A backslash that ends the value is kept as it is.
            if (raw[i] != QLatin1Char('\\') || i + 1 == raw.size()) {
                value += raw[i];
                continue;
            }
            const QChar e = raw[++i];
            // \s, \n, \t and \r are decoded; any other escaped character stands for itself, so
            // "\sa\\b" gives " a\b".
            value += e == QLatin1Char('s')   ? QChar(' ')
                     : e == QLatin1Char('n') ? QChar('\n')
                     : e == QLatin1Char('t') ? QChar('\t')
                     : e == QLatin1Char('r') ? QChar('\r')
                                             : e;
        }
        const QString key = line.left(eq);
        EXPECT_FALSE(groups[group].contains(key)) << "key twice: " << key.toStdString();
        groups[group][key] = value;
    }
    return groups;
}

// Splits an Exec value as launchers do: words separated by blanks, double quotes group a word and
// inside them '\' takes the next of '"', '`', '$', '\' literally. `percentCodes`: "%%" stands for
// '%' (desktop entries), or '%' is plain (Nemo).
QStringList SplitExec(const QString& exec, bool percentCodes) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size() &&
                       QStringLiteral("\"`$\\").contains(exec[i + 1])) {
                word += exec[++i];
            } else {
                word += c;
            }
        } else if (c == QLatin1Char(' ')) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else if (c == QLatin1Char('"')) {
            // Setting inWord here means "" still yields an empty word.
            quoted = inWord = true;
        } else {
            // Outside quotes these would be taken by a shell-like splitter: none may appear.
            EXPECT_FALSE(QStringLiteral("\\'`$").contains(c)) << exec.toStdString();
            word += c;
            inWord = true;
        }
    }
    EXPECT_FALSE(quoted) << "open quote: " << exec.toStdString();
    if (inWord)
        words.append(word);
    // %F is left alone so it compares as the field code; in every other word "%%" becomes '%'. For
    // example "/opt/per%%cent/vxn" becomes "/opt/per%cent/vxn".
    if (percentCodes)
        for (QString& w : words)
            if (w != QLatin1String("%F"))
                w.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return words;
}

class SendToProgramPathTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SendToProgramPathTest, EachMenuEntryStartsTheProgramWithTheSelectedFiles) {
    QTemporaryDir tmp;
    // Nothing is created at the program or icon path; only the written text is checked.
    const QString program = QStringLiteral("/opt/") + QString::fromUtf8(GetParam()) + QStringLiteral("/vxn");
    const QString icon =
        QStringLiteral("/opt/") + QString::fromUtf8(GetParam()) + QStringLiteral("/vexanor.png");
    const SendToShortcut sendTo(EnvBelow(tmp.path(), program), icon);
    ASSERT_TRUE(sendTo.create());
    const QList<SendToShortcut::Entry> entries = sendTo.entries();
    // Whatever characters the folder holds, every entry must split into exactly these three words.
    const QStringList expected{program, QStringLiteral("+st"), QStringLiteral("%F")};

    // Positions follow kPlaces: 0 Thunar, 1 the service menu, 3 Nemo, 5 file-manager actions. The
    // scripts at 2 and 4 are checked by running them.
    const KeyFile thunar = ParseKeyFile(ReadAll(entries[0].path));
    const KeyFile dolphin = ParseKeyFile(ReadAll(entries[1].path));
    const KeyFile nemo = ParseKeyFile(ReadAll(entries[3].path));
    const KeyFile actions = ParseKeyFile(ReadAll(entries[5].path));

    // QMap sorts its keys, so these lists are in alphabetical order, not file order.
    EXPECT_EQ(dolphin.keys(),
              (QStringList{QStringLiteral("Desktop Action sendToVexanor"), QStringLiteral("Desktop Entry")}));
    const auto& service = dolphin[QStringLiteral("Desktop Entry")];
    EXPECT_EQ(service.value(QStringLiteral("Type")), QStringLiteral("Service"));
    EXPECT_EQ(service.value(QStringLiteral("MimeType")),
              QStringLiteral("application/octet-stream;inode/directory;"));
    EXPECT_EQ(service.value(QStringLiteral("Actions")), QStringLiteral("sendToVexanor;"));
    const auto& dolphinAction = dolphin[QStringLiteral("Desktop Action sendToVexanor")];
    EXPECT_EQ(dolphinAction.value(QStringLiteral("Name")), QStringLiteral("Send to Vexanor"));
    EXPECT_EQ(dolphinAction.value(QStringLiteral("Icon")), icon);
    EXPECT_EQ(SplitExec(dolphinAction.value(QStringLiteral("Exec")), true), expected);

    EXPECT_EQ(nemo.keys(), QStringList{QStringLiteral("Nemo Action")});
    const auto& nemoAction = nemo[QStringLiteral("Nemo Action")];
    EXPECT_EQ(nemoAction.value(QStringLiteral("Active")), QStringLiteral("true"));
    EXPECT_EQ(nemoAction.value(QStringLiteral("Name")), QStringLiteral("Send to Vexanor"));
    EXPECT_EQ(nemoAction.value(QStringLiteral("Selection")), QStringLiteral("notnone"));
    EXPECT_EQ(nemoAction.value(QStringLiteral("Extensions")), QStringLiteral("any;"));
    EXPECT_EQ(nemoAction.value(QStringLiteral("Quote")), QStringLiteral("double"));
    EXPECT_EQ(nemoAction.value(QStringLiteral("Icon-Name")), QStringLiteral("vexanor"));
    // Nemo has no "%%": its Exec holds the program's '%' as it is, and no other '%' before "%F".
    const QString nemoExec = nemoAction.value(QStringLiteral("Exec"));
    EXPECT_EQ(SplitExec(nemoExec, false), expected);
    // The program's '%' characters plus one for %F. For example per%cent gives 2, so a doubled
    // "%%" would give 3 and fail.
    EXPECT_EQ(nemoExec.count(QLatin1Char('%')), program.count(QLatin1Char('%')) + 1);

    EXPECT_EQ(actions.keys(), (QStringList{QStringLiteral("Desktop Entry"),
                                           QStringLiteral("X-Action-Profile sendToVexanor")}));
    const auto& action = actions[QStringLiteral("Desktop Entry")];
    EXPECT_EQ(action.value(QStringLiteral("Type")), QStringLiteral("Action"));
    EXPECT_EQ(action.value(QStringLiteral("Name")), QStringLiteral("Send to Vexanor"));
    EXPECT_EQ(action.value(QStringLiteral("Icon")), icon);
    EXPECT_EQ(action.value(QStringLiteral("Profiles")), QStringLiteral("sendToVexanor;"));
    const auto& profile = actions[QStringLiteral("X-Action-Profile sendToVexanor")];
    EXPECT_EQ(profile.value(QStringLiteral("MimeTypes")), QStringLiteral("all/all;"));
    EXPECT_EQ(profile.value(QStringLiteral("SelectionCount")), QStringLiteral(">0"));
    EXPECT_EQ(SplitExec(profile.value(QStringLiteral("Exec")), true), expected);

    // The same command line as Thunar's, which a real launcher runs in the launch test.
    const QString thunarExec = thunar[QStringLiteral("Desktop Entry")].value(QStringLiteral("Exec"));
    EXPECT_EQ(SplitExec(thunarExec, true), expected);
    // The service menu and the file-manager action must carry Thunar's Exec text exactly, so the
    // launch test of Thunar's entry stands for them too.
    EXPECT_EQ(dolphinAction.value(QStringLiteral("Exec")), thunarExec);
    EXPECT_EQ(profile.value(QStringLiteral("Exec")), thunarExec);
}

TEST_P(SendToProgramPathTest, TheValidatorFindsNothingBeyondTheFormatsOwnKeys) {
    QTemporaryDir tmp;
    const QString program = QStringLiteral("/opt/") + QString::fromUtf8(GetParam()) + QStringLiteral("/vxn");
    const SendToShortcut sendTo(EnvBelow(tmp.path(), program), program + QStringLiteral(".png"));
    ASSERT_TRUE(sendTo.create());
    // desktop-file-validate knows desktop entries of type Application, Link and Directory only: it
    // rejects the Service type's MimeType and Actions keys and the Action type with its Profiles
    // key, which Plasma and the file-manager-actions readers define. Anything else it says is a fault.
    const QStringList formatOwn{
        QStringLiteral("but the type is \"Service\" while this key is only valid for type \"Application\""),
        QStringLiteral(
            "value \"Action\" for key \"Type\" in group \"Desktop Entry\" is not a registered type"),
        QStringLiteral("file contains key \"Profiles\" in group \"Desktop Entry\", but keys extending the "
                       "format should start with \"X-\""),
    };
    // Only the key files at positions 0, 1 and 5 are validated; the Nemo action file is not.
    for (const int index : {0, 1, 5}) {
        const QString path = sendTo.entries()[index].path;
        QString report;
        const int status = test::RunTool(QStringLiteral("desktop-file-validate"), {path}, &report);
        // A status of -1 is taken to mean that the tool could not be run.
        ASSERT_NE(status, -1) << "desktop-file-validate is needed";
        for (const QString& line : report.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const bool known = std::any_of(formatOwn.begin(), formatOwn.end(),
                                           [&](const QString& own) { return line.contains(own); });
            // Any line reported for Thunar's entry fails; for the other two, each line must match
            // one of the three known complaints.
            EXPECT_TRUE(index != 0 && known) << line.toStdString();
        }
    }
}

// The folder names cover blanks, both kinds of quote, '$', a backslash, non-ASCII letters, '%',
// backticks and a leading blank.
INSTANTIATE_TEST_SUITE_P(ProgramFolders, SendToProgramPathTest,
                         ::testing::Values("plain", "with blank", "quo\"te", "it's", "dollar$HOME",
                                           "back\\slash", "ünï", "per%cent", "tick`id`", " lead"));

// A stand-in program that records its arguments (NUL-separated) and its working folder.
void WriteRecorder(const QString& program) {
    // The record goes to $VXN_ARGS_OUT.tmp and is moved into place last, so anyone who sees the
    // final file sees it complete. Each argument ends in a NUL byte, and pwd follows the last one.
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n"
                 ": > \"$VXN_ARGS_OUT.tmp\"\n"
                 "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$VXN_ARGS_OUT.tmp\"; done\n"
                 "pwd >> \"$VXN_ARGS_OUT.tmp\"\n"
                 "mv \"$VXN_ARGS_OUT.tmp\" \"$VXN_ARGS_OUT\"\n");
    script.close();
    // The owner's execute bit lets the script be started by its #! line.
    script.setPermissions(script.permissions() | QFile::ExeOwner);
}

// The arguments and working folder the recorder wrote.
std::pair<QStringList, QString> ReadRecord(const QString& out) {
    QList<QByteArray> parts = ReadAll(out).split('\0');
    // The last NUL-separated part is pwd's output, and trimmed drops its newline. Arguments cannot
    // hold NUL, so names with newlines still split exactly.
    const QString cwd = QString::fromUtf8(parts.takeLast()).trimmed();
    QStringList arguments;
    for (const QByteArray& p : parts)
        arguments.append(QString::fromUtf8(p));
    return {arguments, cwd};
}

// Program folders with characters that a careless script would let the shell misread.
class SendToScriptTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SendToScriptTest, ScriptsHandEachSelectedNameAsOneAbsoluteArgument) {
    QTemporaryDir tmp;
    // The recorder stands at folder/vxn, inside a folder named by the parameter.
    const QString folder = tmp.filePath(QString::fromUtf8(GetParam()));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/vxn");
    WriteRecorder(program);
    const SendToShortcut sendTo(EnvBelow(tmp.path(), program), {});
    ASSERT_TRUE(sendTo.create());
    // The file manager's current folder, where the selection lies.
    const QString here = tmp.filePath(QStringLiteral("sel ected"));
    ASSERT_TRUE(QDir().mkpath(here));
    const QString out = tmp.filePath(QStringLiteral("args.bin"));

    const QStringList names{QStringLiteral("a b.txt"),
                            QStringLiteral("q\"uote's.txt"),
                            QStringLiteral("$(x) `y` $HOME"),
                            QStringLiteral("ünï cödé.txt"),
                            QStringLiteral("-dash"),
                            QStringLiteral("--"),
                            QStringLiteral("*"),
                            QStringLiteral("new\nline"),
                            QStringLiteral("back\\slash"),
                            QStringLiteral(" lead")};
    // A name that is already absolute must pass through unchanged, without the current folder in
    // front.
    const QString absolute = tmp.filePath(QStringLiteral("else where/x.txt"));
    // Expected: +st, then each relative name joined to the current folder, then the absolute name.
    // Names such as "-dash", "--", "*", " lead" and the newline must each stay one literal
    // argument.
    QStringList expected{QStringLiteral("+st")};
    for (const QString& n : names)
        expected.append(here + QLatin1Char('/') + n);
    expected.append(absolute);

    // Positions 2 and 4 are the two scripts; sh -n checks their syntax without running them.
    for (const int index : {2, 4}) {
        const QString script = sendTo.entries()[index].path;
        QString report;
        EXPECT_EQ(test::RunTool(QStringLiteral("sh"), {QStringLiteral("-n"), script}, &report), 0)
            << report.toStdString();

        QFile::remove(out);
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VXN_ARGS_OUT"), out);
        env.insert(QStringLiteral("x"), QStringLiteral("EXPANDED"));
        // A stale PWD, as a file manager may pass on its own: the script must go by the real folder.
        env.insert(QStringLiteral("PWD"), tmp.path());
        run.setProcessEnvironment(env);
        run.setWorkingDirectory(here);
        run.start(script, names + QStringList{absolute}); // run as the file manager does: by its #! line
        ASSERT_TRUE(run.waitForFinished());
        ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        const auto [arguments, cwd] = ReadRecord(out);
        EXPECT_EQ(arguments, expected) << script.toStdString();
        // Canonical paths let the folders compare equal even when the temporary path goes through
        // links.
        EXPECT_EQ(QFileInfo(cwd).canonicalFilePath(), QFileInfo(here).canonicalFilePath());
    }
}

// In the root folder, joining the name to the current folder must give "/etc", not "//etc".
TEST(SendToScriptRootTest, NamesInTheRootFolderGetOneSlash) {
    QTemporaryDir tmp;
    const QString program = tmp.filePath(QStringLiteral("vxn"));
    WriteRecorder(program);
    const SendToShortcut sendTo(EnvBelow(tmp.path(), program), {});
    ASSERT_TRUE(sendTo.create());
    const QString out = tmp.filePath(QStringLiteral("args.bin"));
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VXN_ARGS_OUT"), out);
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(QStringLiteral("/"));
    // Position 2 is the first script.
    run.start(sendTo.entries()[2].path, {QStringLiteral("etc")});
    ASSERT_TRUE(run.waitForFinished());
    EXPECT_EQ(ReadRecord(out).first, (QStringList{QStringLiteral("+st"), QStringLiteral("/etc")}));
}

INSTANTIATE_TEST_SUITE_P(ProgramFolders, SendToScriptTest,
                         ::testing::Values("plain", "with blank", "it's", "q\"uote", "$(id) `id`", "ünï",
                                           "back\\slash", "-dash", "per%cent"));

// Program folders with characters that a careless Exec line would let the launcher misread.
struct ProgramFolder {
    const char* name;
    // GLib looks for the program under its Exec text before it turns "%%" into '%', so it refuses to
    // launch from a folder with '%' in its name; the entry is still valid and runs nothing else.
    bool launchable;
};
class SendToLaunchTest : public ::testing::TestWithParam<ProgramFolder> {};

TEST_P(SendToLaunchTest, EntryValidatesAndALauncherStartsTheProgramWithTheFilesIntact) {
    QTemporaryDir tmp;
    const QString folder = tmp.filePath(QString::fromUtf8(GetParam().name));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/vxn");
    const QString out = tmp.filePath(QStringLiteral("args.bin"));
    WriteRecorder(program);
    const SendToShortcut entry(EnvBelow(tmp.path(), program), {});
    ASSERT_TRUE(entry.create());

    QString report;
    // The entry must validate with an empty report for every folder, including the one that cannot
    // be launched.
    ASSERT_EQ(test::RunTool(QStringLiteral("desktop-file-validate"), {entry.filePath()}, &report), 0)
        << report.toStdString() << entry.entryText().toStdString();
    EXPECT_TRUE(report.trimmed().isEmpty()) << report.toStdString();
    if (!GetParam().launchable)
        return;

    const QStringList files{tmp.filePath(QStringLiteral("a b.txt")),
                            tmp.filePath(QStringLiteral("q\"uote's.txt")),
                            tmp.filePath(QStringLiteral("ünï cödé $x.txt"))};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VXN_ARGS_OUT"), out);
    // gio launch starts the entry with the three files. The program runs on its own, so the record
    // is waited for rather than read at once.
    ASSERT_EQ(test::RunTool(QStringLiteral("gio"),
                            QStringList{QStringLiteral("launch"), entry.filePath()} + files, &report, env),
              0)
        << report.toStdString();
    ASSERT_TRUE(test::WaitFor([&] { return QFileInfo::exists(out); })) << "the program was not started";

    const auto [arguments, cwd] = ReadRecord(out);
    // Each file must arrive as one argument, with blanks, quotes and "$x" left as written.
    EXPECT_EQ(arguments, QStringList{QStringLiteral("+st")} + files);
    // The working folder is the program's folder, as the entry's Path asks.
    EXPECT_EQ(QFileInfo(cwd).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
}

// Only the '%' folder is marked not launchable; it is still validated.
INSTANTIATE_TEST_SUITE_P(ProgramFolders, SendToLaunchTest,
                         ::testing::Values(ProgramFolder{"plain", true}, ProgramFolder{"with blank", true},
                                           ProgramFolder{"quo\"te", true}, ProgramFolder{"dollar$HOME", true},
                                           ProgramFolder{"back\\slash", true}, ProgramFolder{"ünï", true},
                                           ProgramFolder{"per%cent", false}));

} // namespace

} // namespace vxn::platform
