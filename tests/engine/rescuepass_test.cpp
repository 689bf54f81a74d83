// The rescue of a damaged source in phases: the map of area states it keeps, its mapfile, and what
// each phase gets back from sectors that fail in different ways.

#include "engine/copy/rescuemap.h"
#include "engine/copy/rescuepass.h"
#include "tests/engine/runprogram.h"
#include "tests/engine/sectorio.h"
#include "tests/support/tempdir.h"

#include <fcntl.h>
#include <functional>
#include <set>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace vxn;
using test::ReadFile;
using test::SectorIo;
using test::TempDir;

namespace {

// The sector size every SectorIo here fails in; also the block size ddrescuelog is given, so a
// block number it lists is an offset divided by 512.
constexpr std::int64_t kSector = 512;
constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kMiB = 1024 * 1024;

using Area = RescueArea;
// One-letter statuses keep each expected area list on one line; Bad() prints a status cast to
// char, so a stray area shows as one character.
constexpr auto U = AreaStatus::Untried;
constexpr auto N = AreaStatus::NonTrimmed;
constexpr auto S = AreaStatus::NonScraped;
constexpr auto B = AreaStatus::BadSector;
constexpr auto F = AreaStatus::Finished;

// --- the map -----------------------------------------------------------------------------------

TEST(RescueMapTest, MarksSplitAndJoinAreas) {
    struct Mark {
        std::int64_t offset, length;
        AreaStatus status;
    };
    // Each case marks a fresh 100-byte map in order. Marks are clipped to the file: {90, 50} keeps
    // [90, 100) and {-5, 10} keeps [0, 5). Neighbouring areas of one status merge, so marking [40,
    // 50) back to N inside an N map leaves one area again, and lengths of zero or less change
    // nothing.
    const struct {
        const char* what;
        std::vector<Mark> marks;
        std::vector<Area> expected;
    } cases[] = {
        {"nothing marked", {}, {{0, 100, U}}},
        {"the middle", {{10, 20, F}}, {{0, 10, U}, {10, 20, F}, {30, 70, U}}},
        {"the front", {{0, 10, N}}, {{0, 10, N}, {10, 90, U}}},
        {"the end", {{90, 10, B}}, {{0, 90, U}, {90, 10, B}}},
        {"all of it", {{0, 100, F}}, {{0, 100, F}}},
        {"beyond the file", {{90, 50, F}, {-5, 10, B}}, {{0, 5, B}, {5, 85, U}, {90, 10, F}}},
        {"touching areas join", {{10, 10, F}, {20, 10, F}}, {{0, 10, U}, {10, 20, F}, {30, 70, U}}},
        {"a gap filled joins three", {{0, 10, F}, {20, 10, F}, {10, 10, F}}, {{0, 30, F}, {30, 70, U}}},
        {"one area over several",
         {{10, 5, N}, {20, 5, B}, {30, 5, S}, {5, 40, F}},
         {{0, 5, U}, {5, 40, F}, {45, 55, U}}},
        {"a hole in an area", {{0, 100, N}, {40, 10, F}}, {{0, 40, N}, {40, 10, F}, {50, 50, N}}},
        {"back to the neighbours' status", {{0, 100, N}, {40, 10, F}, {40, 10, N}}, {{0, 100, N}}},
        {"empty and negative lengths", {{10, 0, F}, {10, -4, F}}, {{0, 100, U}}},
    };
    for (const auto& c : cases) {
        // A new map is one Untried area over all its bytes, the result the case with no marks
        // expects.
        RescueMap map(100);
        for (const Mark& m : c.marks)
            map.mark(m.offset, m.length, m.status);
        EXPECT_EQ(map.areas(), c.expected) << c.what;
    }
}

// nextArea clips the area it finds to begin at the position and previousArea clips it to end
// there: from 15 the area [10, 20) comes back as {15, 5}, before 55 the area [50, 60) as {50, 5}.
// An area starting exactly at the position counts as next, not previous, so previousArea(B, 50)
// finds [10, 20), and 60 lies just past [50, 60).
TEST(RescueMapTest, FindsAreasOfAStatusFromAPosition) {
    RescueMap map(100);
    map.mark(10, 10, B);
    map.mark(50, 10, B);
    EXPECT_EQ(map.nextArea(B, 0), (Area{10, 10, B}));
    EXPECT_EQ(map.nextArea(B, 15), (Area{15, 5, B}));
    EXPECT_EQ(map.nextArea(B, 20), (Area{50, 10, B}));
    EXPECT_FALSE(map.nextArea(B, 60));
    EXPECT_EQ(map.previousArea(B, 100), (Area{50, 10, B}));
    EXPECT_EQ(map.previousArea(B, 55), (Area{50, 5, B}));
    EXPECT_EQ(map.previousArea(B, 50), (Area{10, 10, B}));
    EXPECT_FALSE(map.previousArea(B, 10));
    EXPECT_EQ(map.bytesWith(B), 20);
    EXPECT_EQ(map.areasWith(B), 2u);
    EXPECT_EQ(map.statusAt(55), B);
    EXPECT_EQ(map.statusAt(60), U);
}

// format() writes the areas with phase, position and pass, and parse() needs the size of the file
// the map is for; equality covers all of these, so the round trip shows none is lost.
TEST(RescueMapTest, ItsMapfileReadsBackWithPhasePositionAndPass) {
    RescueMap map(10 * kSector);
    map.mark(0, kSector, F);
    map.mark(kSector, 2 * kSector, N);
    map.mark(3 * kSector, kSector, S);
    map.mark(4 * kSector, kSector, B);
    map.phase = RescuePhase::Scraping;
    map.position = 3 * kSector;
    map.pass = 2;
    const std::optional<RescueMap> back = RescueMap::parse(map.format(), map.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, map);
    // A mapfile of another size is not this file's.
    EXPECT_FALSE(RescueMap::parse(map.format(), 5 * kSector));
    EXPECT_FALSE(RescueMap::parse("not a map", map.size()));
}

// The mapfile must be one GNU ddrescuelog reads: its bad-sector listing gives blocks 3, 4 and 12
// from the B marks [1536, 2560) and [6144, 6656), and its non-scraped listing gives 8 and 9 from
// [4096, 5120).
TEST(RescueMapTest, DdrescuelogReadsItsMapfileAndListsItsBadSectors) {
    // An empty path means ddrescuelog is not installed; the test then fails rather than being
    // skipped.
    const std::string ddrescuelog = test::FindOnPath("ddrescuelog");
    ASSERT_FALSE(ddrescuelog.empty()) << "GNU ddrescue is needed (scripts/install-deps.sh)";
    TempDir dir;
    RescueMap map(16 * kSector);
    map.mark(0, 16 * kSector, F);
    map.mark(3 * kSector, 2 * kSector, B);
    map.mark(8 * kSector, 2 * kSector, S);
    map.mark(12 * kSector, kSector, B);
    map.phase = RescuePhase::Scraping;
    map.position = 8 * kSector;
    const std::string path = dir.write("map", map.format());
    const std::string out = dir.file("out");
    test::ProgramRun run = test::RunProgram(ddrescuelog, {"--block-size=512", "--list-blocks=-", path}, out);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "3\n4\n12\n");
    run = test::RunProgram(ddrescuelog, {"--block-size=512", "--list-blocks=/", path}, out);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "8\n9\n");
}

// --- the phases --------------------------------------------------------------------------------

class RescuePassTest : public ::testing::Test {
  protected:
    // Fills data with the test's random bytes and writes them to the source file; expected() later
    // builds the wanted copy from data.
    void makeSource(std::int64_t size) {
        data = test::RandomBytes(static_cast<std::size_t>(size), 7);
        source = dir.write("source", data);
    }
    // Copies with a fresh target, or on into `target` where a stopped rescue left it.
    RescuePass::End rescue(SectorIo& io, RescueMap& map, RescueSettings settings,
                           std::function<bool()> keepGoing = {}) {
        // The target is opened without truncation, so a second call copies on into what the first
        // left; a test wanting a fresh target unlinks it first.
        const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(dir.file("target").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        RescuePass::Hooks hooks;
        hooks.keepGoing = std::move(keepGoing);
        // Every checkpoint keeps the map's mapfile text and its phase, the same text a resume
        // would start from.
        hooks.checkpoint = [this](const RescueMap& m) {
            lastCheckpoint = m.format();
            phasesSaved.insert(m.phase);
        };
        RescuePass pass(io, in, out, map, settings, hooks);
        // After run() the per-phase counts are taken and the target is set to exactly the map's
        // size, so a bad area at the end that was never written still reads back as zeros, as
        // expected() assumes.
        const RescuePass::End end = pass.run();
        recovered = pass.recovered();
        ::ftruncate(out, map.size());
        ::close(in);
        ::close(out);
        return end;
    }
    std::string target() const { return ReadFile(dir.file("target")); }
    // The source with zeros where `map` has bad sectors.
    std::string expected(const RescueMap& map) const {
        std::string bytes = data;
        for (const Area& a : map.areas())
            if (a.status == B)
                bytes.replace(static_cast<std::size_t>(a.offset), static_cast<std::size_t>(a.length),
                              static_cast<std::size_t>(a.length), '\0');
        return bytes;
    }
    // Fails the test for any area left Untried, NonTrimmed or NonScraped, since a finished rescue
    // must have settled every byte, and returns the bad areas in map order.
    static std::vector<Area> Bad(const RescueMap& map) {
        std::vector<Area> bad;
        for (const Area& a : map.areas()) {
            EXPECT_TRUE(a.status == F || a.status == B)
                << "area at " << a.offset << " left as " << static_cast<char>(a.status);
            if (a.status == B)
                bad.push_back(a);
        }
        return bad;
    }

    TempDir dir;
    std::string data;
    std::string source;
    // The text of the latest checkpoint; the resume test parses it to carry on a stopped rescue.
    std::string lastCheckpoint;
    // The phases that reached a checkpoint, gathered over every rescue() call of the test, as the
    // set is never cleared.
    std::set<RescuePhase> phasesSaved;
    // The pass's recovered() counts after the last rescue(); the retry test compares index 3 with
    // the one sector a retry pass won back.
    std::array<std::int64_t, 4> recovered{};
};

TEST_F(RescuePassTest, EveryLayoutEndsWithExactlyTheSectorsThatStayUnreadableAsZeros) {
    const std::int64_t size = 4 * kMiB + 3 * kSector + 100; // a last sector that is not whole
    // retryPasses is set per case, zero where the sectors must come back before any retry pass;
    // failing [size - 10, size) marks the whole 100-byte last sector, which starts at 4 MiB +
    // 1536.
    const struct {
        const char* what;
        std::function<void(SectorIo&)> layout;
        int retryPasses;
        std::vector<Area> bad;
    } cases[] = {
        {"no damage", [](SectorIo&) {}, 1, {}},
        {"a large bad area",
         [](SectorIo& io) { io.failAlways(kMiB, kMiB + 300 * kKiB); },
         1,
         {{kMiB, 300 * kKiB, B}}},
        {"scattered sectors",
         [](SectorIo& io) {
             // From 100 KiB in steps of 333 KiB below 4 MiB: twelve single sectors, the last at
             // 3,763 KiB; both numbers are multiples of 512, so rounding to the sector start
             // changes nothing.
             for (std::int64_t at = 100 * kKiB; at < 4 * kMiB; at += 333 * kKiB)
                 io.failAlways(at, at + kSector);
         },
         1,
         [] {
             std::vector<Area> bad;
             for (std::int64_t at = 100 * kKiB; at < 4 * kMiB; at += 333 * kKiB)
                 bad.push_back({at / kSector * kSector, kSector, B});
             return bad;
         }()},
        {"sectors that give way on the second read",
         [](SectorIo& io) { io.failFirst(2 * kMiB, 2 * kMiB + 8 * kKiB, 1); },
         0,
         {}},
        {"sectors that fail only in long forward reads",
         [](SectorIo& io) { io.failInLongReads(3 * kMiB, 3 * kMiB + 64 * kKiB); },
         0,
         {}},
        {"the last, short sector",
         [size](SectorIo& io) { io.failAlways(size - 10, size); },
         1,
         {{size / kSector * kSector, size % kSector, B}}},
        {"a mix",
         [](SectorIo& io) {
             // Only the two always-failing areas are expected to stay bad: the sectors failing
             // twice come back within the one retry pass, and the long-read-only stretch from
             // reads of a sector.
             io.failAlways(0, 2 * kSector);
             io.failFirst(kMiB, kMiB + 4 * kKiB, 2);
             io.failAlways(kMiB + 4 * kKiB, kMiB + 6 * kKiB);
             io.failInLongReads(2 * kMiB, 2 * kMiB + 8 * kKiB);
         },
         1,
         {{0, 2 * kSector, B}, {kMiB + 4 * kKiB, 2 * kKiB, B}}},
    };
    makeSource(size);
    for (const auto& c : cases) {
        SectorIo io(kSector);
        // Each case builds its own SectorIo, so read counts and failFirst counters start over.
        c.layout(io);
        RescueMap map(size);
        RescueSettings settings;
        settings.retryPasses = c.retryPasses;
        ::unlink(dir.file("target").c_str());
        // The target was unlinked just before, so old bytes from the previous case cannot hide a
        // missing write.
        ASSERT_EQ(rescue(io, map, settings), RescuePass::End::Done) << c.what;
        EXPECT_EQ(map.phase, RescuePhase::Finished) << c.what;
        EXPECT_EQ(Bad(map), c.bad) << c.what;
        // Compared with EXPECT_TRUE so a failure does not print two strings of over 4 MiB.
        EXPECT_TRUE(target() == expected(map)) << c.what;
    }
}

// The hook samples the first checkpoint made in Trimming: failedReads then counts only Copying's
// reads, and bytesWith(F) is 14 MiB only if the good data after the bad area at 4 to 6 MiB was
// copied as well.
TEST_F(RescuePassTest, GoodDataBehindALargeBadAreaIsCopiedBeforeAnySectorIsReadAlone) {
    makeSource(16 * kMiB);
    SectorIo io(kSector);
    io.failAlways(4 * kMiB, 6 * kMiB);
    RescueMap map(16 * kMiB);
    int failedWhileCopying = -1;
    std::int64_t finishedWhenTrimmingBegan = 0;
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(dir.file("target").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    RescuePass::Hooks hooks;
    hooks.checkpoint = [&](const RescueMap& m) {
        if (m.phase == RescuePhase::Trimming && failedWhileCopying < 0) {
            failedWhileCopying = io.failedReads;
            finishedWhenTrimmingBegan = m.bytesWith(F);
        }
    };
    RescuePass pass(io, in, out, map, {}, hooks);
    ASSERT_EQ(pass.run(), RescuePass::End::Done);
    ::close(in);
    ::close(out);
    // One failed read per cluster at most, where one pass block by block fails 4,096 times.
    EXPECT_LE(failedWhileCopying, 2 * kMiB / (64 * kKiB) + 2);
    EXPECT_EQ(finishedWhenTrimmingBegan, 14 * kMiB);
    EXPECT_EQ(Bad(map), (std::vector<Area>{{4 * kMiB, 2 * kMiB, B}}));
    EXPECT_EQ(pass.recovered()[0], 14 * kMiB);
}

TEST_F(RescuePassTest, RetryPassesGetBackSectorsThatGiveWayLater) {
    // A sector in the middle of a cluster is read twice before the retries: with its cluster,
    // and alone while the cluster is trimmed.
    const std::int64_t flaky = kMiB + 32 * kKiB;
    // The flaky sector is read twice before the retries, so it comes back when failures is less
    // than 2 plus passes: {2, 0} and {3, 1} lose it, {3, 2} reads it on the fourth read and {4, 3}
    // on the fifth.
    const struct {
        int failures, passes;
        bool recovered;
    } cases[] = {{1, 0, true}, {2, 0, false}, {2, 1, true}, {3, 1, false}, {3, 2, true}, {4, 3, true}};
    makeSource(2 * kMiB);
    for (const auto& c : cases) {
        SectorIo io(kSector);
        io.failFirst(flaky, flaky + kSector, c.failures);
        RescueMap map(2 * kMiB);
        RescueSettings settings;
        settings.retryPasses = c.passes;
        ::unlink(dir.file("target").c_str());
        ASSERT_EQ(rescue(io, map, settings), RescuePass::End::Done);
        const std::vector<Area> bad =
            c.recovered ? std::vector<Area>{} : std::vector<Area>{{flaky, kSector, B}};
        EXPECT_EQ(Bad(map), bad) << c.failures << " failures, " << c.passes << " passes";
        EXPECT_TRUE(target() == expected(map)) << c.failures << " failures, " << c.passes << " passes";
        // A sector that failed both reads before the retries can only be won back by a retry pass,
        // and recovered[3] then holds exactly its 512 bytes.
        if (c.recovered && c.failures > 1)
            EXPECT_EQ(recovered[3], kSector);
    }
}

TEST_F(RescuePassTest, ASlowStretchIsSkippedLikeAFailingOneAndReadInTheSecondPass) {
    makeSource(4 * kMiB);
    SectorIo io(kSector);
    // Eight clusters whose every read takes far longer than the limit.
    io.slow(kMiB, kMiB + 512 * kKiB, std::chrono::milliseconds(100));
    RescueMap map(4 * kMiB);
    RescueSettings settings;
    // Reads over 20 ms count as slow; each read touching the stretch sleeps 100 ms in SectorIo, so
    // every one of them is over the limit.
    settings.slowRead = std::chrono::milliseconds(20);
    std::int64_t finishedAfterFirstPass = -1;
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(dir.file("target").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    RescuePass::Hooks hooks;
    // Samples bytesWith(F) once, at the first report of step 2 in the Copying phase; later reports
    // leave it alone because it is no longer negative.
    hooks.step = [&](RescuePhase phase, std::size_t step, std::size_t) {
        if (phase == RescuePhase::Copying && step == 2 && finishedAfterFirstPass < 0)
            finishedAfterFirstPass = map.bytesWith(F);
    };
    RescuePass pass(io, in, out, map, settings, hooks);
    ASSERT_EQ(pass.run(), RescuePass::End::Done);
    ::close(in);
    ::close(out);
    // The first pass left part of the slow stretch for the second, and nothing is lost.
    EXPECT_LT(finishedAfterFirstPass, 4 * kMiB);
    // At least 3 MiB of the 3.5 MiB outside the slow stretch were finished by then.
    EXPECT_GE(finishedAfterFirstPass, 3 * kMiB);
    // Every byte ends finished and the copy equals the source, so slow sectors were read in the
    // end, not given up as bad.
    EXPECT_EQ(map.bytesWith(F), 4 * kMiB);
    EXPECT_TRUE(ReadFile(dir.file("target")) == data);
}

TEST_F(RescuePassTest, AStopInAnyPhaseThenAResumeEndsLikeOneUninterruptedRun) {
    const std::int64_t size = 2 * kMiB;
    makeSource(size);
    const auto layout = [](SectorIo& io) {
        io.failAlways(200 * kKiB, 330 * kKiB);
        io.failAlways(kMiB, kMiB + kSector);
        io.failAlways(kMiB + 7 * kKiB, kMiB + 9 * kKiB);
        io.failAlways(size - 64 * kKiB, size - 60 * kKiB);
    };
    RescueSettings settings;
    settings.retryPasses = 2;
    SectorIo whole(kSector);
    layout(whole);
    RescueMap reference(size);
    ASSERT_EQ(rescue(whole, reference, settings), RescuePass::End::Done);
    const std::string referenceBytes = target();
    // reads counts every pread of the uninterrupted run; stop points are picked between 1 and it.
    const int reads = whole.reads;
    ASSERT_GT(reads, 100);

    std::set<RescuePhase> stoppedIn;
    // Steps of reads / 60, at least 1, spread about sixty stop points over the run; 600 reads give
    // stops after 1, 11, 21 up to 591 reads.
    for (int stopAfter = 1; stopAfter < reads; stopAfter += std::max(1, reads / 60)) {
        for (const bool killed : {false, true}) {
            // Stopped: the map as the rescue left it. Killed: the map as it was last saved, while the
            // copy holds whatever was written after that.
            ::unlink(dir.file("target").c_str());
            SectorIo first(kSector);
            layout(first);
            RescueMap map(size);
            std::string saved;
            // keepGoing copies the latest checkpoint into saved before answering, so saved is the
            // mapfile as of that last question; the run stops once stopAfter reads were made.
            const RescuePass::End end = rescue(first, map, settings, [&] {
                saved = lastCheckpoint;
                return first.reads < stopAfter;
            });
            // A run that finishes before it is asked again past stopAfter ends Done and gives
            // nothing to resume.
            if (end == RescuePass::End::Done)
                continue;
            ASSERT_EQ(end, RescuePass::End::Stopped);
            stoppedIn.insert(map.phase);
            // The resume starts from mapfile text, as a restarted program would, and copies on
            // into the target the first run wrote.
            std::optional<RescueMap> again = RescueMap::parse(killed ? saved : lastCheckpoint, size);
            ASSERT_TRUE(again);
            // A fresh SectorIo with the same layout, so the sectors fail the same way on the
            // second run.
            SectorIo second(kSector);
            layout(second);
            ASSERT_EQ(rescue(second, *again, settings), RescuePass::End::Done);
            // The resumed map must equal the reference, its phase, position and pass included.
            EXPECT_EQ(*again, reference) << "stopped after " << stopAfter << " reads, killed " << killed;
            EXPECT_TRUE(target() == referenceBytes)
                << "stopped after " << stopAfter << " reads, killed " << killed;
        }
    }
    // The stop points must fall in all four phases, so a resume is tested from each of them.
    EXPECT_EQ(stoppedIn, (std::set<RescuePhase>{RescuePhase::Copying, RescuePhase::Trimming,
                                                RescuePhase::Scraping, RescuePhase::Retrying}));
}

} // namespace
