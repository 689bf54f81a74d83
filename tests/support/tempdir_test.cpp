/*
 * Checks TempDir and the file helpers. It shows that write replaces a file and returns its path,
 * and that reading tells a missing file from an empty one. It also shows that the folder is
 * removed even after its permissions are cut, and that two folders get different paths.
 */
#include "tests/support/tempdir.h"

#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

using vxn::test::Exists;
using vxn::test::FileSize;
using vxn::test::ReadFile;
using vxn::test::TempDir;
using vxn::test::TryReadFile;

namespace {

TEST(TempDir, WriteReplacesTheFileAndReturnsItsPath) {
    TempDir dir;
    EXPECT_EQ(dir.write("a", "long content"), dir.path() + "/a");
    // The zero byte in the middle shows that writing and reading are binary and do not stop at a
    // NUL.
    const std::string path = dir.write("a", std::string("x\0y", 3));
    EXPECT_EQ(path, dir.file("a"));
    EXPECT_EQ(TryReadFile(path), std::string("x\0y", 3));
    EXPECT_EQ(FileSize(path), 3);
}

TEST(TempDir, ReadingTellsAMissingFileFromAnEmptyOne) {
    TempDir dir;
    const struct {
        const char* what;
        std::string path;
        std::optional<std::string> expected;
    } cases[] = {
        {"missing file", dir.file("missing"), std::nullopt},
        {"empty file", dir.write("empty", ""), std::string()},
        {"file", dir.write("full", "abc"), std::string("abc")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TryReadFile(c.path), c.expected) << c.what;
        EXPECT_EQ(ReadFile(c.path), c.expected.value_or("")) << c.what;
        // Exists must agree with whether reading could open the file.
        EXPECT_EQ(Exists(c.path), c.expected.has_value()) << c.what;
    }
}

TEST(TempDir, RemovesItsFolderEvenWhenATestTookItsPermissionsAway) {
    std::string path;
    {
        TempDir dir;
        path = dir.path();
        dir.write("kept", "abc");
        // 0500 leaves read and search but no write, so the kept file cannot be removed until the
        // destructor gives the owner all rights back.
        ASSERT_EQ(::chmod(path.c_str(), 0500), 0);
    }
    EXPECT_FALSE(Exists(path));
}

TEST(TempDir, EachFolderIsFresh) {
    TempDir first;
    TempDir second;
    EXPECT_NE(first.path(), second.path());
    EXPECT_TRUE(Exists(first.path()));
    EXPECT_TRUE(Exists(second.path()));
}

} // namespace
