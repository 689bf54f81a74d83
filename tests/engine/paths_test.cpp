/*
 * Tests the path helpers. FileNameOf and WithTrailingSlash are checked as pure text functions, and
 * AbsolutePathOf against the process's current folder. CreateTargetFolders runs in a fresh
 * temporary folder each time, checking which levels it makes, that it stops without error at a
 * file in the way, that only '/' ends a level, that it goes through a symbolic link, and that new
 * folders get the mode the umask leaves.
 */
#include "engine/io/paths.h"
#include "tests/support/tempdir.h"

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

using namespace vxn;

// Only the last '/' counts: a trailing slash gives an empty name, and dots or blanks in earlier
// levels do not matter.
TEST(Paths, FileNameOfTakesTheTextAfterTheLastSlash) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/home/u/newfiles", "newfiles"},
        {"/home/u/newfiles/", ""},
        {"plain.txt", "plain.txt"},
        {"", ""},
        {"/a/b.c/d", "d"},
        {"/name with blank", "name with blank"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
}

// A trailing backslash already counts as the separator, so nothing is added, while an empty path
// becomes "/".
TEST(Paths, WithTrailingSlashAddsOneSeparatorOnlyWhenMissing) {
    const struct {
        const char* path;
        const char* result;
    } cases[] = {
        {"/home/u/newfiles", "/home/u/newfiles/"},
        {"/home/u/newfiles/", "/home/u/newfiles/"},
        {"c:\\newfiles\\", "c:\\newfiles\\"},
        {"", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithTrailingSlash(c.path), c.result) << c.path;
}

// An absolute input comes back unchanged; a relative one is joined to getcwd's result with a
// single '/'.
TEST(Paths, AbsolutePathOfPutsARelativePathAfterTheCurrentFolder) {
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(AbsolutePathOf("/mnt/share/a"), "/mnt/share/a");
    EXPECT_EQ(AbsolutePathOf("share/a"), std::string(here) + "/share/a");
}

TEST(Paths, CreateTargetFoldersMakesEveryLevel) {
    test::TempDir dir;
    CreateTargetFolders(dir.file("a/b/c"));
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("a/b/c").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// The existing file must keep its content and nothing may appear under it; the call must return
// normally rather than fail.
TEST(Paths, CreateTargetFoldersStopsQuietlyAtAFileInTheWay) {
    test::TempDir dir;
    test::WriteFile(dir.file("a"), "x");
    CreateTargetFolders(dir.file("a/b"));
    EXPECT_EQ(test::ReadFile(dir.file("a")), "x");
    EXPECT_FALSE(test::Exists(dir.file("a/b")));
}

// Every level becomes a folder, the last one too, unless the last name ends in '\', which marks a
// file name. A backslash anywhere else is an ordinary character, so "a\\b" is one folder and no
// "a" is made. Each case gets its own folder d and a link l to it, and "l/n" must create d/n.
TEST(Paths, CreateTargetFoldersTakesOnlySlashesAsLevelEnds) {
    const struct {
        const char* path;
        std::vector<const char*> made;
        std::vector<const char*> notMade;
    } cases[] = {
        {"a/b/", {"a/b"}, {}},         {"a/../b/./c", {"a", "b/c"}, {}},
        {"a/b\\", {"a"}, {"a/b\\"}}, // a last name ending in '\' is a file name, not a folder
        {"a\\b/c", {"a\\b/c"}, {"a"}}, {"l/n", {"d/n"}, {}}, // through a link to a folder
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        ASSERT_EQ(::mkdir(dir.file("d").c_str(), 0755), 0);
        ASSERT_EQ(::symlink("d", dir.file("l").c_str()), 0);
        CreateTargetFolders(dir.file(c.path));
        for (const char* name : c.made) {
            struct stat st {};
            EXPECT_EQ(::stat(dir.file(name).c_str(), &st), 0) << c.path << ": " << name;
            EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.path << ": " << name;
        }
        for (const char* name : c.notMade)
            EXPECT_FALSE(test::Exists(dir.file(name))) << c.path << ": " << name;
    }
}

// With a umask of 027 both new levels must end up 0750. The old umask is restored before any
// check, so a failed assertion cannot leave it changed for later tests.
TEST(Paths, CreateTargetFoldersGivesNewLevelsTheUmasksMode) {
    test::TempDir dir;
    const mode_t old = ::umask(027);
    CreateTargetFolders(dir.file("a/b"));
    ::umask(old);
    for (const char* name : {"a", "a/b"}) {
        struct stat st {};
        ASSERT_EQ(::stat(dir.file(name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 07777, 0750u) << name;
    }
}
