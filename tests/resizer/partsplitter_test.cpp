/*
 * Checks PartSplitter::splitFile, which copies each FilePart, a 1-based inclusive byte range of a
 * source file, into a file named after the source with ".block" and the part's 1-based index. The
 * parameterized fixture runs every test four times, with the in-kernel copy or read/write and with
 * 7-byte or default chunks. Each run checks the status, the bytes written per part, the failing
 * part, the errno and the progress callback. A separate test stops a run through the afterChunk
 * hook and the shared stop flag.
 */
#include "resizer/core/partsplitter.h"
#include "tests/resizer/patternbytes.h"
#include "tests/support/tempdir.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include <gtest/gtest.h>

using resizer::FilePart;
using resizer::PartSplitter;
using resizer::SplitOptions;
using resizer::SplitResult;
using resizer::test::PatternBytes;
using vxn::test::Exists;
using vxn::test::TempDir;
using vxn::test::TryReadFile;

namespace {

FilePart Part(std::int64_t first, std::int64_t last) {
    // The size is derived from the inclusive bounds. For example, Part(3, 500) has size 500 - 3 +
    // 1 = 498.
    return {first, last, last - first + 1};
}

// The bytes a part file must hold: the range, cut at the end of the source.
std::string ExpectedBytes(const std::string& source, const FilePart& p) {
    // The offset is used only after the check below. That check compares in 64 bits, so a start
    // near the int64 maximum yields an empty string rather than a bad substring.
    const auto offset = static_cast<std::size_t>(p.start - 1);
    if (p.start - 1 >= static_cast<std::int64_t>(source.size()))
        return {};
    // The length is cut at the bytes the source still has. For Part(990, 1100) of 1000 bytes, the
    // offset is 989 and the length is min(111, 1000 - 989) = 11.
    return source.substr(offset,
                         static_cast<std::size_t>(std::min<std::int64_t>(p.size, source.size() - offset)));
}

struct Method {
    const char* name;
    bool inKernelCopy;
    std::size_t chunkBytes;
};

// gtest calls this to print a parameter in failure messages, so a failure shows the method's name
// instead of raw bytes.
void PrintTo(const Method& method, std::ostream* out) {
    *out << method.name;
}

// Every test runs with the in-kernel copy and with read/write, each with a chunk of 7 bytes (parts
// span many chunks and end inside one) and with the default chunk.
class SplitMethods : public ::testing::TestWithParam<Method> {
  protected:
    SplitOptions options() const {
        SplitOptions options;
        options.inKernelCopy = GetParam().inKernelCopy;
        options.chunkBytes = GetParam().chunkBytes;
        return options;
    }
    // The stop flag is never set here, and progress is recorded only when a vector is passed. Each
    // callback call is stored as its (index, count) pair.
    SplitResult split(const std::string& source, const std::vector<FilePart>& parts,
                      std::vector<std::pair<int, int>>* progress = nullptr) const {
        const std::atomic<bool> stop{false};
        return PartSplitter(options()).splitFile(
            source, parts,
            [progress](int i, int n) {
                if (progress)
                    progress->emplace_back(i, n);
            },
            stop);
    }
    // Each test gets a fresh temporary folder, so part files from one test never leak into
    // another.
    TempDir m_dir;
};

TEST_P(SplitMethods, EachPartFileHoldsExactlyTheBytesOfItsRange) {
    const std::string content = PatternBytes(1000);
    const std::string source = m_dir.write("video.avi", content);
    constexpr auto max64 = std::numeric_limits<std::int64_t>::max();
    const std::vector<FilePart> parts = {
        Part(1, 1),
        Part(1, 1000),
        Part(1000, 1000),
        Part(3, 500),
        Part(10, 20),
        Part(15, 30),
        Part(10, 20),     // overlapping and duplicate parts
        Part(990, 1100),  // reaches past the end: only the 11 bytes the file has
        Part(1001, 1010), // starts past the end: an empty part file
        Part(max64 - 4, max64),
    };
    std::vector<std::pair<int, int>> progress;
    const SplitResult result = split(source, parts, &progress);

    ASSERT_EQ(result.status, SplitResult::Status::Done) << std::strerror(result.error);
    ASSERT_EQ(result.written.size(), parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string expected = ExpectedBytes(content, parts[i]);
        // Part files are numbered from 1, so parts[i] lands in ".block" i + 1.
        EXPECT_EQ(TryReadFile(source + ".block" + std::to_string(i + 1)), expected) << "part " << i + 1;
        EXPECT_EQ(result.written[i], static_cast<std::int64_t>(expected.size())) << "part " << i + 1;
    }
    // Numbering covers exactly 1 to 10, so neither a block0 nor a block11 may appear.
    EXPECT_FALSE(Exists(source + ".block0"));
    EXPECT_FALSE(Exists(source + ".block11"));
    EXPECT_EQ(TryReadFile(source), content) << "the source must not change";
    std::vector<std::pair<int, int>> expectedProgress;
    // Progress is reported once per part, with the 1-based part index and the total count, in
    // order from (1, 10) to (10, 10).
    for (int i = 1; i <= 10; ++i)
        expectedProgress.emplace_back(i, 10);
    EXPECT_EQ(progress, expectedProgress);
}

TEST_P(SplitMethods, ReplacesAnExistingPartFile) {
    const std::string content = PatternBytes(100);
    const std::string source = m_dir.write("src", content);
    // The stale file is far longer than the 5 new bytes, so the exact match below proves the file
    // is truncated and not just overwritten at its start.
    m_dir.write("src.block1", PatternBytes(5000));
    const SplitResult result = split(source, {Part(21, 25)});
    ASSERT_EQ(result.status, SplitResult::Status::Done);
    // Part(21, 25) maps to the 0-based offset 20 with 5 bytes.
    EXPECT_EQ(TryReadFile(source + ".block1"), content.substr(20, 5));
}

TEST_P(SplitMethods, PositionsBeyond4GiBAreExact) {
    // A sparse source of 5 GiB with marks just below 2 GiB, across 4 GiB and near its end.
    const std::string source = m_dir.file("big");
    const int fd = ::open(source.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const std::int64_t size = std::int64_t{5} << 30;
    ASSERT_EQ(::ftruncate(fd, size), 0);
    // The first mark starts at 2147483644 and runs across the 2 GiB boundary. The second runs
    // across 4 GiB, and the third ends at the last byte of the file.
    const std::pair<std::int64_t, std::string> marks[] = {
        {(std::int64_t{2} << 30) - 4, "two GiB!"},
        {(std::int64_t{4} << 30) - 3, "four GiB"},
        {size - 6, "theEnd"},
    };
    for (const auto& [offset, text] : marks)
        ASSERT_EQ(::pwrite(fd, text.data(), text.size(), offset), static_cast<ssize_t>(text.size()));
    ::close(fd);

    std::vector<FilePart> parts;
    // A 0-based offset becomes the 1-based inclusive range from offset + 1 to offset + length.
    for (const auto& [offset, text] : marks)
        parts.push_back(Part(offset + 1, offset + static_cast<std::int64_t>(text.size())));
    // This part starts two bytes before the end, at 0-based size - 2. Only "nd", the last two
    // bytes of "theEnd", can be copied, so 2 bytes are written.
    parts.push_back(Part(size - 1, size + 100)); // past the end
    const SplitResult result = split(source, parts);

    ASSERT_EQ(result.status, SplitResult::Status::Done) << std::strerror(result.error);
    for (std::size_t i = 0; i < std::size(marks); ++i)
        EXPECT_EQ(TryReadFile(source + ".block" + std::to_string(i + 1)), marks[i].second);
    EXPECT_EQ(TryReadFile(source + ".block4"), "nd");
    EXPECT_EQ(result.written.back(), 2);
}

TEST_P(SplitMethods, MissingSourceFailsBeforeAnyPartFile) {
    const std::string source = m_dir.file("gone");
    const SplitResult result = split(source, {Part(1, 1)});
    EXPECT_EQ(result.status, SplitResult::Status::Failed);
    // Part 0 means the run failed before any part, here when opening the source, so no part file
    // is created.
    EXPECT_EQ(result.part, 0);
    EXPECT_EQ(result.error, ENOENT);
    EXPECT_FALSE(Exists(source + ".block1"));
}

TEST_P(SplitMethods, PartFileThatCannotBeCreatedEndsTheRunAndKeepsEarlierParts) {
    const std::string content = PatternBytes(50);
    const std::string source = m_dir.write("src", content);
    // Opening a folder for writing fails with EISDIR, which makes part 2 fail in every method.
    ASSERT_EQ(::mkdir((source + ".block2").c_str(), 0700), 0); // the name of part 2 is taken by a folder
    const SplitResult result = split(source, {Part(1, 10), Part(11, 20), Part(21, 30)});
    EXPECT_EQ(result.status, SplitResult::Status::Failed);
    EXPECT_EQ(result.part, 2);
    EXPECT_EQ(result.error, EISDIR);
    EXPECT_EQ(TryReadFile(source + ".block1"), content.substr(0, 10));
    // The run ends at the first failure, so part 3 is never attempted, while part 1 stays
    // complete.
    EXPECT_FALSE(Exists(source + ".block3"));
}

TEST_P(SplitMethods, WriteFailureEndsTheRunAndRemovesTheUnfinishedPart) {
    const std::string content = PatternBytes(50);
    const std::string source = m_dir.write("src", content);
    // Part 2 lands on a device that is always full.
    ASSERT_EQ(::symlink("/dev/full", (source + ".block2").c_str()), 0);
    const SplitResult result = split(source, {Part(1, 10), Part(11, 20), Part(21, 30)});
    EXPECT_EQ(result.status, SplitResult::Status::Failed);
    EXPECT_EQ(result.part, 2);
    EXPECT_NE(result.error, 0);
    EXPECT_EQ(TryReadFile(source + ".block1"), content.substr(0, 10));
    // The unfinished part's name must be gone afterwards, link included.
    EXPECT_FALSE(Exists(source + ".block2"));
    EXPECT_FALSE(Exists(source + ".block3"));
}

// The empty prefix and the name generator give each instance the Method's name, for example
// SplitMethods/ReadWriteSmallChunks.
INSTANTIATE_TEST_SUITE_P(, SplitMethods,
                         ::testing::Values(Method{"InKernelSmallChunks", true, 7},
                                           Method{"InKernelDefaultChunks", true, SplitOptions{}.chunkBytes},
                                           Method{"ReadWriteSmallChunks", false, 7},
                                           Method{"ReadWriteDefaultChunks", false,
                                                  SplitOptions{}.chunkBytes}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PartSplitter, StopRemovesTheUnfinishedPartAndKeepsFinishedOnes) {
    TempDir dir;
    const std::string content = PatternBytes(300);
    const std::string source = dir.write("src", content);
    std::atomic<bool> stop{false};
    int chunks = 0;
    SplitOptions options;
    // With 10-byte chunks each 100-byte part takes 10 chunks, so chunk 13 is the third chunk of
    // part 2.
    options.chunkBytes = 10;
    // Part 1 takes 10 chunks; ask to stop after the third chunk of part 2.
    options.afterChunk = [&](const std::atomic<bool>&) {
        if (++chunks == 13)
            stop = true;
    };
    const SplitResult result =
        PartSplitter(options).splitFile(source, {Part(1, 100), Part(101, 200), Part(201, 300)}, {}, stop);
    EXPECT_EQ(result.status, SplitResult::Status::Stopped);
    EXPECT_EQ(result.part, 2);
    // The count stays at 13, so the flag must be seen before another chunk is copied.
    EXPECT_EQ(chunks, 13) << "the split must stop at the next chunk";
    EXPECT_EQ(TryReadFile(source + ".block1"), content.substr(0, 100));
    EXPECT_FALSE(Exists(source + ".block2"));
    EXPECT_FALSE(Exists(source + ".block3"));
}

} // namespace
