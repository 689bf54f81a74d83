/*
 * Checks that MeasureFile returns the byte size of a path only when the path reaches a readable
 * regular file, directly or through a symbolic link, and returns -1 for anything else. The first
 * test builds each kind of path inside one temporary folder and measures it straight away. The
 * other two tests cover a file its owner cannot read and a sparse file larger than 4 GiB.
 */
#include "resizer/core/measurefile.h"
#include "tests/support/tempdir.h"

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using resizer::MeasureFile;
using vxn::test::TempDir;

namespace {

TEST(MeasureFile, MeasuresReadableRegularFilesOnly) {
    TempDir dir;
    const struct {
        const char* what;
        // The path is made only inside the loop, so each file, link or pipe is created just before
        // it is measured.
        std::function<std::string()> make;
        std::int64_t expected;
    } cases[] = {
        {"file of 10 bytes", [&] { return dir.write("ten", "0123456789"); }, 10},
        {"empty file", [&] { return dir.write("empty", ""); }, 0},
        {"link to a file",
         [&] {
             // The target is written inside the lambda so that the link resolves when it is
             // measured, giving the target's 3 bytes.
             dir.write("target", "abc");
             ::symlink(dir.file("target").c_str(), dir.file("link").c_str());
             return dir.file("link");
         },
         3},
        {"missing file", [&] { return dir.file("missing"); }, -1},
        {"empty path", [] { return std::string(); }, -1},
        {"folder", [&] { return dir.path(); }, -1},
        {"dangling link",
         [&] {
             ::symlink(dir.file("nowhere").c_str(), dir.file("dangling").c_str());
             return dir.file("dangling");
         },
         -1},
        // Opening a pipe for reading would wait for a writer; it must not even be opened.
        {"pipe",
         [&] {
             ::mkfifo(dir.file("pipe").c_str(), 0600);
             return dir.file("pipe");
         },
         -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeasureFile(c.make()), c.expected) << c.what;
}

TEST(MeasureFile, FileWithoutReadPermissionIsNoFile) {
    // Permission bits do not stop root from reading, so under root mode 0200 would not make the
    // file unreadable.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    TempDir dir;
    // Mode 0200 leaves the owner write permission only, so the file exists as a regular file but
    // cannot be opened for reading.
    const std::string path = dir.write("secret", "abc");
    ::chmod(path.c_str(), 0200);
    EXPECT_EQ(MeasureFile(path), -1);
}

TEST(MeasureFile, SizesBeyond4GiBAreExact) {
    TempDir dir;
    const std::string path = dir.file("sparse");
    // 5 << 30 is 5368709120, and adding 7 gives 5368709127, a size that needs more than 32 bits
    // and ends in odd bytes, so any truncation changes the result.
    const std::int64_t size = (std::int64_t{5} << 30) + 7; // a hole: no disk space used
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // Extending the file with ftruncate creates the hole; no bytes are written.
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    EXPECT_EQ(MeasureFile(path), size);
}

} // namespace
