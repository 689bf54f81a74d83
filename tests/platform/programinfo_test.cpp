/*
 * Checks ProgramInfo. formatVersion writes the minor number with at least two digits, and fix
 * derives the executable's name, its folder and the journal path from a ShellEnvironment. fix
 * makes the data folder when it is missing, and places the journal next to the executable when
 * that folder cannot be made.
 */
#include "platform/programinfo.h"
#include "platform/shellenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vxn::platform {

namespace {

TEST(ProgramInfoTest, VersionTextWritesTheMinorNumberWithAtLeastTwoDigits) {
    struct Case {
        int major, minor;
        const char* text;
    };
    const Case cases[] = {
        {1, 5, "1.05"}, {2, 10, "2.10"}, {3, 0, "3.00"}, {1, 12, "1.12"}, {0, 100, "0.100"}};
    for (const Case& c : cases)
        EXPECT_EQ(ProgramInfo::formatVersion(c.major, c.minor), QLatin1String(c.text))
            << c.major << "." << c.minor;
}

TEST(ProgramInfoTest, ProgramValuesComeFromTheExecutableAndTheDataFolder) {
    QTemporaryDir tmp;
    ShellEnvironment env;
    env.programPath = tmp.filePath(QStringLiteral("bin/vxn"));
    // dataHome does not exist yet; the following checks show that fix creates fresh/share/VxN.
    env.dataHome = tmp.filePath(QStringLiteral("fresh/share")); // missing: made on the way
    const ProgramInfo info = ProgramInfo::fix(env);
    EXPECT_EQ(info.exeFileName, QStringLiteral("vxn"));
    EXPECT_EQ(info.programFolder, tmp.filePath(QStringLiteral("bin")));
    // appFolder is programFolder with a trailing slash.
    EXPECT_EQ(info.appFolder, tmp.filePath(QStringLiteral("bin/")));
    EXPECT_EQ(info.journalPath, tmp.filePath(QStringLiteral("fresh/share/VxN/transact.vxn")));
    EXPECT_TRUE(QFileInfo(tmp.filePath(QStringLiteral("fresh/share/VxN"))).isDir());
    // versionText must equal formatVersion called with its default arguments.
    EXPECT_EQ(info.versionText, ProgramInfo::formatVersion());
}

TEST(ProgramInfoTest, JournalGoesToTheProgramFolderWhenTheDataFolderCannotBeHad) {
    QTemporaryDir tmp;
    // A plain file where the data folder should be.
    QDir().mkpath(tmp.filePath(QStringLiteral("share")));
    // A plain file named VxN stops the folder from being made, so the journal is expected in the
    // program's folder as bin/transact.vxn.
    QFile blocker(tmp.filePath(QStringLiteral("share/VxN")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ShellEnvironment env;
    env.programPath = tmp.filePath(QStringLiteral("bin/vxn"));
    env.dataHome = tmp.filePath(QStringLiteral("share"));
    EXPECT_EQ(ProgramInfo::fix(env).journalPath, tmp.filePath(QStringLiteral("bin/transact.vxn")));
}

} // namespace

} // namespace vxn::platform
