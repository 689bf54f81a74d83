#include "platform/sendtoshortcut.h"
#include "tests/support/launchtools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vxn::platform {

namespace {

TEST(SendToShortcutTest, ExecArgumentsAreQuotedSoNoPathChangesTheCommand) {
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
    EXPECT_EQ(SendToShortcut::escapeValue(QStringLiteral(" a\\b\tc\nd")),
              QStringLiteral("\\sa\\\\b\\tc\\nd"));
}

TEST(SendToShortcutTest, EntryHasTheFieldsOfTheShortcut) {
    QTemporaryDir tmp;
    const SendToShortcut entry(tmp.filePath(QStringLiteral("sendto")), QStringLiteral("/opt/vexanor/bin/vxn"),
                               QStringLiteral("/opt/vexanor/bin/vexanor.png"));
    EXPECT_EQ(entry.filePath(), tmp.filePath(QStringLiteral("sendto/Vexanor.desktop")));
    EXPECT_EQ(entry.entryText(), QStringLiteral("[Desktop Entry]\n"
                                                "Type=Application\n"
                                                "Name=Vexanor\n"
                                                "Comment=Send To Vexanor\n"
                                                "Exec=\"/opt/vexanor/bin/vxn\" +st %F\n"
                                                "Path=/opt/vexanor/bin\n"
                                                "Icon=/opt/vexanor/bin/vexanor.png\n"));
}

TEST(SendToShortcutTest, CreateRemoveAndExistsFollowTheFile) {
    QTemporaryDir tmp;
    const SendToShortcut entry(tmp.filePath(QStringLiteral("a/b/sendto")), QStringLiteral("/usr/bin/vxn"),
                               {});
    EXPECT_FALSE(entry.exists());
    ASSERT_TRUE(entry.create()); // makes the missing folders
    EXPECT_TRUE(entry.exists());
    ASSERT_TRUE(entry.create()); // replaces
    EXPECT_TRUE(entry.remove());
    EXPECT_FALSE(entry.exists());
    EXPECT_FALSE(entry.remove());

    // A folder of that name is no entry.
    QDir().mkpath(entry.filePath());
    EXPECT_FALSE(entry.exists());

    // A plain file where the folder should be: nothing can be written.
    QFile blocker(tmp.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const SendToShortcut blocked(tmp.filePath(QStringLiteral("blocked/sendto")),
                                 QStringLiteral("/usr/bin/vxn"), {});
    EXPECT_FALSE(blocked.create());
    EXPECT_FALSE(blocked.exists());
}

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
    // A stand-in program that records its arguments (NUL-separated) and its working folder.
    const QString program = folder + QStringLiteral("/vxn");
    const QString out = tmp.filePath(QStringLiteral("args.bin"));
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     ": > \"$VXN_ARGS_OUT.tmp\"\n"
                     "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$VXN_ARGS_OUT.tmp\"; done\n"
                     "pwd >> \"$VXN_ARGS_OUT.tmp\"\n"
                     "mv \"$VXN_ARGS_OUT.tmp\" \"$VXN_ARGS_OUT\"\n");
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
    }
    const SendToShortcut entry(tmp.filePath(QStringLiteral("sendto")), program, {});
    ASSERT_TRUE(entry.create());

    QString report;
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
    ASSERT_EQ(test::RunTool(QStringLiteral("gio"),
                            QStringList{QStringLiteral("launch"), entry.filePath()} + files, &report, env),
              0)
        << report.toStdString();
    ASSERT_TRUE(test::WaitFor([&] { return QFileInfo::exists(out); })) << "the program was not started";

    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> parts = f.readAll().split('\0');
    const QString cwd = QString::fromUtf8(parts.takeLast()).trimmed();
    QStringList arguments;
    for (const QByteArray& p : parts)
        arguments.append(QString::fromUtf8(p));
    EXPECT_EQ(arguments, QStringList{QStringLiteral("+st")} + files);
    EXPECT_EQ(QFileInfo(cwd).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
}

INSTANTIATE_TEST_SUITE_P(ProgramFolders, SendToLaunchTest,
                         ::testing::Values(ProgramFolder{"plain", true}, ProgramFolder{"with blank", true},
                                           ProgramFolder{"quo\"te", true}, ProgramFolder{"dollar$HOME", true},
                                           ProgramFolder{"back\\slash", true}, ProgramFolder{"ünï", true},
                                           ProgramFolder{"per%cent", false}));

} // namespace

} // namespace vxn::platform
