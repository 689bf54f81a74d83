#include "engine/io/paths.h"
#include "tests/support/tempdir.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace vxn;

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

TEST(Paths, AddTrailingBackslashAddsOneSeparatorOnlyWhenMissing) {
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
        EXPECT_EQ(AddTrailingBackslash(c.path), c.result) << c.path;
}

TEST(Paths, CreateTargetFoldersMakesEveryLevel) {
    test::TempDir dir;
    CreateTargetFolders(dir.file("a/b/c"));
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("a/b/c").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST(Paths, CreateTargetFoldersStopsQuietlyAtAFileInTheWay) {
    test::TempDir dir;
    test::WriteFile(dir.file("a"), "x");
    CreateTargetFolders(dir.file("a/b"));
    EXPECT_EQ(test::ReadFile(dir.file("a")), "x");
    EXPECT_FALSE(test::Exists(dir.file("a/b")));
}
