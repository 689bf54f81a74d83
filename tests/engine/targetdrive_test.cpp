// What drives other systems write impose on a copy: names they refuse, and dates their servers move.

#include "engine/copy/copyfiles.h"
#include "engine/io/safename.h"
#include "tests/support/tempdir.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace vxn;

TEST(SafeName, NamesTheRefusedCharactersAndGivesThemVisibleSubstitutes) {
    const struct {
        std::string name, refused, safe;
    } cases[] = {
        {"plain name.txt", "", "plain name.txt"},
        {"what?.txt", "?", "what\xEF\xBC\x9F.txt"},
        {"con:fig.txt", ":",
         "con\xEF\xBC\x9A"
         "fig.txt"},
        {"a*b?c?d", "* ?",
         "a\xEF\xBC\x8A"
         "b\xEF\xBC\x9F"
         "c\xEF\xBC\x9F"
         "d"},
        {"q\"<x>|y\\z", "\" < > | \\", "q\xEF\xBC\x82\xEF\xBC\x9Cx\xEF\xBC\x9E\xEF\xBD\x9Cy\xEF\xBC\xBCz"},
        {"tab\there", "\\011", "tab\xEF\xBF\xBDhere"},
        {"caf\xC3\xA9.txt", "", "caf\xC3\xA9.txt"}, // UTF-8 is no refused character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RefusedCharactersIn(c.name), c.refused) << c.name;
        EXPECT_EQ(SafeNameOf(c.name), c.safe) << c.name;
        EXPECT_EQ(RefusedCharactersIn(SafeNameOf(c.name)), "") << c.name;
    }
}

TEST(SafeName, TellsARefusedNameFromAMissingFolder) {
    test::TempDir dir;
    const struct {
        std::string path;
        int error;
        bool refused;
    } cases[] = {
        {dir.file("a?.txt.vx"), EINVAL, true},          {dir.file("a.txt.vx"), EILSEQ, true},
        {dir.file("a?.txt.vx"), ENOENT, true}, // exfat-fuse's answer, with the folder there
        {dir.file("a.txt.vx"), ENOENT, false}, // nothing in the name to refuse
        {dir.file("missing/a?.txt.vx"), ENOENT, false}, {dir.file("a?.txt.vx"), EACCES, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameRefused(c.path, c.error), c.refused) << c.path << " " << c.error;
    EXPECT_FALSE(FolderRefusesCharacters(dir.path())) << "this file system takes every byte but / and NUL";
}

TEST(KeepTimes, ADateTheFileSystemMovedOnIsGivenAgain) {
    test::TempDir dir;
    const std::string path = dir.write("f", "data");
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const FileTimes times{1500000000LL * 1000000000, 1577923200LL * 1000000000};
    // As a server that writes its cached data late: the time is now, not the one given.
    EXPECT_TRUE(KeepTimesAfterSync(fd, times));
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1577923200);
    EXPECT_EQ(st.st_atim.tv_sec, 1500000000);
    // One second off is what FAT keeps: no new attempt is needed.
    ASSERT_TRUE(GiveTimes(fd, {times.accessedNs, times.modifiedNs + 1000000000}));
    EXPECT_TRUE(KeepTimesAfterSync(fd, times));
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1577923201);
    ::close(fd);
}
