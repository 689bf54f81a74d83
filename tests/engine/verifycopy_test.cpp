/*
 * Checks three ways of comparing a copy with its source: CompareStretch over [offset, offset +
 * length), VerifyFromDisk over the whole size, and CheckResumePoint over the bytes just before a
 * resume point. Each gives a CompareOutcome with a result, the first differing offset (-1 when
 * none) and an errno. Table rows build a source of random bytes and a copy with chosen bytes
 * flipped or cut short; skip lists leave byte ranges out. Further tests hand in descriptors that
 * cannot be read. Others run VerifyFromDisk on a disk folder and on ramfs and check that it leaves
 * both the copy's offset and the page cache alone.
 */
#include "engine/copy/verifycopy.h"
#include "engine/io/uniquefd.h"
#include "tests/support/tempdir.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace vxn;
using test::RandomBytes;
using test::WriteFile;
using Result = CompareOutcome::Result;

namespace {

// kSize works out to 2097152 + 524288 + 17 = 2621457 bytes.
constexpr std::int64_t kMiB = 1 << 20;
// Over two chunks and not a multiple of any block size.
constexpr std::int64_t kSize = 2 * kMiB + 512 * 1024 + 17;

UniqueFd OpenRead(const std::string& path) {
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

// A source and a copy of it that differs at `flips` and is cut to `copySize` (-1: the full size).
struct Pair {
    UniqueFd source;
    UniqueFd copy;
};

// XOR with 0x5a changes every flipped byte, whatever its value. Flips are made before the cut, so
// a flip at or past copySize is lost. Each call rewrites the same two names, so one folder serves
// case after case. Each offset in flips must lie inside data.
Pair MakePair(const std::string& folder, const std::string& data, const std::vector<std::int64_t>& flips,
              std::int64_t copySize = -1) {
    std::string copied = data;
    for (const std::int64_t at : flips)
        copied[static_cast<std::size_t>(at)] ^= 0x5a;
    if (copySize >= 0)
        copied.resize(static_cast<std::size_t>(copySize));
    WriteFile(folder + "/source", data);
    WriteFile(folder + "/copy", copied);
    return {OpenRead(folder + "/source"), OpenRead(folder + "/copy")};
}

// One row of kStretchCases: the copy to build, the stretch and skip list handed to CompareStretch,
// and the result and first differing offset expected (-1 when Same).
struct StretchCase {
    const char* name;
    std::vector<std::int64_t> flips;
    std::int64_t copySize; // -1: as long as the source
    std::int64_t offset;
    std::int64_t length;
    std::vector<ByteRange> skip;
    Result result;
    std::int64_t firstDifference;
};

// Skips are {offset, length}, so {1024, 4096} covers 1024 to 5119, leaving 1023 and 5120 outside
// it. A copy cut short differs at its own end, kSize - 100 here, unless a flip comes earlier; this
// holds even when that end lies inside a skipped stretch. A stretch of length 0 is Same whatever
// the bytes.
const StretchCase kStretchCases[] = {
    {"same", {}, -1, 0, kSize, {}, Result::Same, -1},
    {"first byte", {0}, -1, 0, kSize, {}, Result::Different, 0},
    {"middle, second chunk", {kMiB + 5}, -1, 0, kSize, {}, Result::Different, kMiB + 5},
    {"last byte", {kSize - 1}, -1, 0, kSize, {}, Result::Different, kSize - 1},
    {"the earliest of several", {kMiB + 9, 700, kSize - 1}, -1, 0, kSize, {}, Result::Different, 700},
    {"before the stretch", {99}, -1, 100, 5000, {}, Result::Same, -1},
    {"first byte of an offset stretch", {100}, -1, 100, 5000, {}, Result::Different, 100},
    {"after the stretch", {5100}, -1, 100, 5000, {}, Result::Same, -1},
    {"hidden by a skipped stretch", {2000}, -1, 0, kSize, {{1024, 4096}}, Result::Same, -1},
    {"skips in any order", {2000, kMiB + 1}, -1, 0, kSize, {{kMiB, 512}, {1024, 4096}}, Result::Same, -1},
    {"next to a skipped stretch", {1023, 2000}, -1, 0, kSize, {{1024, 4096}}, Result::Different, 1023},
    {"just after a skipped stretch", {2000, 5120}, -1, 0, kSize, {{1024, 4096}}, Result::Different, 5120},
    {"skip across a chunk border", {kMiB - 1, kMiB}, -1, 0, kSize, {{kMiB - 10, 20}}, Result::Same, -1},
    {"short copy", {}, kSize - 100, 0, kSize, {}, Result::Different, kSize - 100},
    {"short copy ending in the first chunk", {}, 10, 0, kSize, {}, Result::Different, 10},
    {"short copy, earlier difference", {50}, kSize - 100, 0, kSize, {}, Result::Different, 50},
    {"short copy inside a skipped stretch",
     {},
     kSize - 100,
     0,
     kSize,
     {{kSize - 200, 200}},
     Result::Different,
     kSize - 100},
    {"empty copy", {}, 0, 0, kSize, {}, Result::Different, 0},
    {"nothing to compare", {0}, -1, 0, 0, {}, Result::Same, -1},
};

class CompareStretchTest : public ::testing::TestWithParam<StretchCase> {
  protected:
    test::TempDir dir;
};

} // namespace

TEST_P(CompareStretchTest, FindsTheFirstDifference) {
    const StretchCase& c = GetParam();
    const Pair p = MakePair(dir.path(), RandomBytes(kSize, 3), c.flips, c.copySize);
    const CompareOutcome o = CompareStretch(p.source.get(), p.copy.get(), c.offset, c.length, c.skip);
    EXPECT_EQ(o.result, c.result);
    EXPECT_EQ(o.firstDifference, c.firstDifference);
    EXPECT_EQ(o.same(), c.result == Result::Same);
}

// gtest names may hold only letters, digits and underscores: "first byte" becomes first_byte.
INSTANTIATE_TEST_SUITE_P(Cases, CompareStretchTest, ::testing::ValuesIn(kStretchCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// VerifyFromDisk compares the whole file; the cases for [0, size) apply to it as well.
TEST(VerifyFromDiskCases, AgreeWithCompareStretch) {
    test::TempDir dir;
    const std::string data = RandomBytes(kSize, 3);
    for (const StretchCase& c : kStretchCases) {
        // Only rows over [0, kSize) fit VerifyFromDisk, which compares from offset 0.
        if (c.offset != 0 || c.length != kSize)
            continue;
        const Pair p = MakePair(dir.path(), data, c.flips, c.copySize);
        const CompareOutcome o = VerifyFromDisk(p.source.get(), p.copy.get(), kSize, c.skip);
        EXPECT_EQ(o.result, c.result) << c.name;
        EXPECT_EQ(o.firstDifference, c.firstDifference) << c.name;
    }
}

namespace {

struct ResumeCase {
    const char* name;
    std::int64_t resumePoint;
    std::vector<std::int64_t> flips;
    std::vector<ByteRange> skip;
    bool same;
    std::int64_t firstDifference;
};

// kResumeAt is 2097152 + 300 = 2097452.
constexpr std::int64_t kResumeAt = 2 * kMiB + 300;

// The check covers [resumePoint - kResumeCheckBytes, resumePoint), so a flip one byte before that
// stretch, or at the resume point itself, goes unseen. Skips mark zero-filled blocks of the
// partial file, here the 4096 bytes ending at the resume point. With a resume point of 1000 the
// flip at 0 is found; with a resume point of 0 there is nothing to check.
const ResumeCase kResumeCases[] = {
    {"same", kResumeAt, {}, {}, true, -1},
    {"difference just before the stretch checked",
     kResumeAt,
     {kResumeAt - kResumeCheckBytes - 1},
     {},
     true,
     -1},
    {"difference at the start of the stretch",
     kResumeAt,
     {kResumeAt - kResumeCheckBytes},
     {},
     false,
     kResumeAt - kResumeCheckBytes},
    {"difference just before the resume point", kResumeAt, {kResumeAt - 1}, {}, false, kResumeAt - 1},
    {"difference at the resume point", kResumeAt, {kResumeAt}, {}, true, -1},
    {"zero-filled blocks do not count", kResumeAt, {kResumeAt - 1000}, {{kResumeAt - 4096, 4096}}, true, -1},
    {"a short file is checked whole", 1000, {0}, {}, false, 0},
    {"resume at the start", 0, {0}, {}, true, -1},
};

class CheckResumePointTest : public ::testing::TestWithParam<ResumeCase> {
  protected:
    test::TempDir dir;
};

} // namespace

TEST_P(CheckResumePointTest, ComparesTheStretchBeforeTheResumePoint) {
    const ResumeCase& c = GetParam();
    // The partial file holds the source up to a little past the resume point (its last block).
    const Pair p = MakePair(dir.path(), RandomBytes(kSize, 4), c.flips, c.resumePoint + 200);
    const CompareOutcome o = CheckResumePoint(p.source.get(), p.copy.get(), c.resumePoint, c.skip);
    EXPECT_EQ(o.same(), c.same);
    EXPECT_EQ(o.firstDifference, c.firstDifference);
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckResumePointTest, ::testing::ValuesIn(kResumeCases));

namespace {

// Source and copy hold the same 100000 bytes; each test spoils one of the two descriptors.
class CompareErrorTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    std::string data = RandomBytes(100000, 5);
    void SetUp() override {
        WriteFile(dir.file("source"), data);
        WriteFile(dir.file("copy"), data);
    }
};

using CompareFn = CompareOutcome (*)(int, int, std::int64_t, const std::vector<ByteRange>&);

// Adapters giving all three comparisons one signature. ResumeCheck passes the size as the resume
// point, so its check ends at the file's end.
CompareOutcome WholeStretch(int source, int copy, std::int64_t size, const std::vector<ByteRange>& skip) {
    return CompareStretch(source, copy, 0, size, skip);
}

CompareOutcome ResumeCheck(int source, int copy, std::int64_t size, const std::vector<ByteRange>& skip) {
    return CheckResumePoint(source, copy, size, skip);
}

const std::pair<const char*, CompareFn> kCompareFns[] = {
    {"CompareStretch", WholeStretch},
    {"VerifyFromDisk", VerifyFromDisk},
    {"CheckResumePoint", ResumeCheck},
};

} // namespace

TEST_F(CompareErrorTest, AnUnreadableSourceIsASourceError) {
    // Opened for writing only, so a read on it fails with EBADF.
    const UniqueFd writeOnly(::open(dir.file("source").c_str(), O_WRONLY | O_CLOEXEC));
    const UniqueFd copy = OpenRead(dir.file("copy"));
    for (const auto& [name, compare] : kCompareFns) {
        const CompareOutcome o = compare(writeOnly.get(), copy.get(), 100000, {});
        EXPECT_EQ(o.result, Result::SourceError) << name;
        EXPECT_EQ(o.error, EBADF) << name;
        EXPECT_EQ(o.firstDifference, -1) << name;
        EXPECT_FALSE(o.same()) << name;
    }
}

TEST_F(CompareErrorTest, TheSourceIsNotReadInsideSkippedStretches) {
    // A source that cannot be read at all compares equal when every byte is skipped.
    const UniqueFd writeOnly(::open(dir.file("source").c_str(), O_WRONLY | O_CLOEXEC));
    const UniqueFd copy = OpenRead(dir.file("copy"));
    for (const auto& [name, compare] : kCompareFns)
        EXPECT_TRUE(compare(writeOnly.get(), copy.get(), 100000, {{0, 100000}}).same()) << name;
}

TEST_F(CompareErrorTest, ADamagedSourceLeavesOutWhatItCannotReadButDifferencesStillShow) {
    // Known to be damaged (a rescue under way): sectors that cannot be read tell nothing either way.
    const UniqueFd writeOnly(::open(dir.file("source").c_str(), O_WRONLY | O_CLOEXEC));
    const UniqueFd copy = OpenRead(dir.file("copy"));
    // The extra true marks the source as damaged: its read failure counts neither as same nor as
    // different.
    EXPECT_TRUE(CheckResumePoint(writeOnly.get(), copy.get(), 100000, {}, true).same());
    const std::string other = dir.write("other", std::string(100000, 'x'));
    const UniqueFd readable = OpenRead(other);
    // A readable source of 'x' bytes does differ from the random copy, so the flag hides only what
    // cannot be read.
    const CompareOutcome o = CheckResumePoint(readable.get(), copy.get(), 100000, {}, true);
    EXPECT_EQ(o.result, Result::Different);
}

TEST_F(CompareErrorTest, AnUnreadableCopyIsACopyError) {
    const UniqueFd source = OpenRead(dir.file("source"));
    // Closed at once, so the copy's number is a closed one for every call below.
    int closed = ::open(dir.file("copy").c_str(), O_RDONLY | O_CLOEXEC);
    ::close(closed);
    for (const auto& [name, compare] : kCompareFns) {
        const CompareOutcome o = compare(source.get(), closed, 100000, {});
        EXPECT_EQ(o.result, Result::CopyError) << name;
        EXPECT_EQ(o.error, EBADF) << name;
        EXPECT_FALSE(o.same()) << name;
    }
    // The copy is read in skipped stretches too: it must hold the zeros written there.
    const CompareOutcome o = CompareStretch(source.get(), closed, 0, 100000, {{0, 100000}});
    EXPECT_EQ(o.result, Result::CopyError);
}

namespace {

// Folders on a disk file system (direct I/O) and on ramfs (no direct I/O: the fall-back).
class VerifyFromDiskTest : public ::testing::TestWithParam<bool> {
  protected:
    test::TempDir dir;
    std::string folder;
    bool mounted = false;

    // The true parameter mounts a ramfs in the temporary folder; without the right to mount, the
    // case is skipped.
    void SetUp() override {
        folder = dir.path();
        if (GetParam()) {
            folder = dir.file("ramfs");
            ::mkdir(folder.c_str(), 0755);
            if (std::system(("mount -t ramfs ramfs " + folder + " 2>/dev/null").c_str()) != 0)
                GTEST_SKIP() << "no ramfs mounts here";
            mounted = true;
        }
    }
    // Unmounts only what SetUp mounted.
    void TearDown() override {
        if (mounted)
            std::system(("umount " + folder).c_str());
    }
};

// Resident pages of the open file, from mincore over a mapping of it.
std::int64_t ResidentPages(int fd, std::int64_t size) {
    // mincore sets the low bit of a page's byte when that page is resident. On 4096-byte pages,
    // kSize needs (2621457 + 4095) / 4096 = 641 of them. A failed mapping or a failed mincore
    // gives -1.
    void* map = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        return -1;
    const long page = ::sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> pages(static_cast<std::size_t>((size + page - 1) / page));
    std::int64_t resident = -1;
    if (::mincore(map, static_cast<std::size_t>(size), pages.data()) == 0) {
        resident = 0;
        for (const unsigned char p : pages)
            resident += p & 1;
    }
    ::munmap(map, static_cast<std::size_t>(size));
    return resident;
}

} // namespace

TEST_P(VerifyFromDiskTest, ComparesAndLeavesTheCopysDescriptorAsItWas) {
    // The sizes sit on both sides of 4096 and at one and at more than two MiB. The copy's offset
    // is moved to 3 first and must still be 3 afterwards, so the comparison may neither use nor
    // move the caller's file position.
    for (const std::int64_t size : {std::int64_t{1}, std::int64_t{4095}, std::int64_t{4097}, kMiB, kSize}) {
        const std::string data = RandomBytes(static_cast<std::size_t>(size), 6);
        Pair same = MakePair(folder, data, {});
        ASSERT_EQ(::lseek(same.copy.get(), 3, SEEK_SET), 3);
        EXPECT_TRUE(VerifyFromDisk(same.source.get(), same.copy.get(), size).same()) << size;
        EXPECT_EQ(::lseek(same.copy.get(), 0, SEEK_CUR), 3) << size;

        const Pair last = MakePair(folder, data, {size - 1});
        EXPECT_EQ(VerifyFromDisk(last.source.get(), last.copy.get(), size).firstDifference, size - 1) << size;
    }
}

TEST_P(VerifyFromDiskTest, ReadsACopyOpenedForWritingOnly) {
    // The partial file is written through a write-only descriptor; the check opens its own.
    const std::string data = RandomBytes(kSize, 8);
    WriteFile(folder + "/source", data);
    WriteFile(folder + "/copy", data);
    const UniqueFd source = OpenRead(folder + "/source");
    const UniqueFd copy(::open((folder + "/copy").c_str(), O_WRONLY | O_CLOEXEC));
    const CompareOutcome o = VerifyFromDisk(source.get(), copy.get(), kSize);
    EXPECT_TRUE(o.same()) << static_cast<int>(o.result) << " " << o.error;
}

TEST(VerifyFromDiskCache, DoesNotReadThroughThePageCache) {
    test::TempDir dir;
    const std::string data = RandomBytes(kSize, 9);
    Pair p = MakePair(dir.path(), data, {});
    // fsync comes first because POSIX_FADV_DONTNEED drops only clean pages. When the kernel keeps
    // the pages anyway, the count can prove nothing, so the test is skipped.
    ASSERT_EQ(::fsync(p.copy.get()), 0);
    ::posix_fadvise(p.copy.get(), 0, 0, POSIX_FADV_DONTNEED);
    if (ResidentPages(p.copy.get(), kSize) != 0)
        GTEST_SKIP() << "the page cache kept the copy";
    ASSERT_TRUE(VerifyFromDisk(p.source.get(), p.copy.get(), kSize).same());
    // Zero resident pages after the check show that the copy was read past the page cache.
    EXPECT_EQ(ResidentPages(p.copy.get(), kSize), 0) << "the copy was read into the page cache";
}

// false runs in the disk folder, true on ramfs.
INSTANTIATE_TEST_SUITE_P(FileSystems, VerifyFromDiskTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Ramfs" : "Disk"; });
