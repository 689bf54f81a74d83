// Reading the damaged areas of a finished copy again: from its own source later on, or from a
// second copy of the same data.

#include "engine/copy/damagemap.h"
#include "engine/copy/damagerepair.h"
#include "engine/io/copymark.h"
#include "engine/io/paths.h"
#include "engine/io/targetlock.h"
#include "tests/engine/sectorio.h"
#include "tests/support/tempdir.h"

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace vxn;
using test::ReadFile;
using test::SectorIo;
using test::TempDir;

namespace {

constexpr std::int64_t kSector = 512;
// With 512-byte sectors this leaves a final partial sector of 100 bytes (262244 - 512 * 512), so
// the span {kSize - 100, 100} used below covers exactly that short tail.
constexpr std::int64_t kSize = 256 * 1024 + 100;                          // not a whole number of sectors
// The 123 extra nanoseconds give the time a nonzero sub-second part, so a check against it fails
// if a repair restores the time only to whole seconds.
constexpr std::int64_t kCopyTime = 1'000'000'000LL * 1'000'000'000 + 123; // 2001, to the nanosecond

struct Span {
    std::int64_t offset, length;
};

// Returns the modification time as whole nanoseconds, seconds times 1e9 plus the nanosecond part,
// so it can be compared directly with kCopyTime. The result of stat is not checked; `st` is zeroed
// first, so a path that cannot be read gives 0.
std::int64_t ModifiedNs(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
}

void SetModified(const std::string& path, std::int64_t ns) {
    // Access and modification times are both set to `ns`, split into seconds and the remaining
    // nanoseconds; for example kCopyTime + 1 differs from kCopyTime only in the nanosecond part.
    const timespec times[2] = {{ns / 1'000'000'000, ns % 1'000'000'000},
                               {ns / 1'000'000'000, ns % 1'000'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A finished copy of `source` as a copy that could not read `damaged` leaves it: zeros there, and
// a map beside it that names the source and is marked with its size and time.
struct DamagedCopy {
    // Members are initialized in the order they are declared: `data` must exist before `source` is
    // written from it, and `map` is derived from `target`, so moving these fields would break the
    // setup.
    TempDir dir;
    std::string data = test::RandomBytes(kSize, 7);
    std::string source = dir.write("source.raw", data);
    std::string target = dir.file("copy.raw");
    std::string map = DamageMapPathOf(target);

    // With `nameSource` false the map is written without the source's path, which the retry test
    // for a map that names no source relies on.
    explicit DamagedCopy(const std::vector<Span>& damaged, bool nameSource = true) {
        std::string copied = data;
        DamageMap damage;
        for (const Span& s : damaged) {
            // Each damaged span is zeroed in the copy's bytes and also recorded in the map, so the
            // file's contents and its map agree.
            std::fill_n(copied.begin() + s.offset, s.length, '\0');
            damage.add(s.offset, s.length);
        }
        test::WriteFile(target, copied);
        ::chmod(target.c_str(), 0640);
        // The mode and time are set before the map is written, and the tests later check both
        // against 0640 and kCopyTime.
        SetModified(target, kCopyTime);
        std::string text = FormatDamageMap(damage, kSize, kSize);
        if (nameSource)
            AddMapfileSource(text, source);
        // The stamp records the source's size and its modification time in nanoseconds. The retry
        // tests change the source's time by one nanosecond or shorten it by one byte to make it
        // differ from this stamp.
        const SourceStamp stamp{kSize, ModifiedNs(source), 0, 0};
        EXPECT_TRUE(WriteMapfile(map, text, &stamp, 0640));
    }
    // Returns the bytes the copy should hold if `spans` are still unreadable. An empty list gives
    // the source's data unchanged, which is what a copy made whole must match.
    std::string zeroed(const std::vector<Span>& spans) const {
        std::string bytes = data;
        for (const Span& s : spans)
            std::fill_n(bytes.begin() + s.offset, s.length, '\0');
        return bytes;
    }
};

struct Outcome {
    RepairResult result;
    std::vector<std::string> report;
};

// Runs one retry with `passes` retry passes and collects every report line. `keepGoing` is handed
// to the repair unchanged, so the stop tests can choose exactly at which of its calls it answers
// false.
Outcome Retry(BlockIo& io, const std::string& target, int passes = 1, std::function<bool()> keepGoing = {}) {
    Outcome run;
    RescueSettings settings;
    settings.retryPasses = passes;
    DamageRepair::Hooks hooks;
    hooks.keepGoing = std::move(keepGoing);
    hooks.report = [&](const std::string& line) { run.report.push_back(line); };
    DamageRepair repair(io, settings, std::move(hooks));
    run.result = repair.retry(target);
    return run;
}

// Works like Retry but with default settings and no stop hook. The source path is passed
// separately, so a test can give a file other than the one the map names.
Outcome Fill(BlockIo& io, const std::string& other, const std::string& source, const std::string& target) {
    Outcome run;
    DamageRepair::Hooks hooks;
    hooks.report = [&](const std::string& line) { run.report.push_back(line); };
    DamageRepair repair(io, RescueSettings{}, std::move(hooks));
    run.result = repair.fill(other, source, target);
    return run;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

// The report lines are joined with newlines before the search, so the phrase is found within a
// single line.
bool Says(const Outcome& run, const std::string& words) {
    return Joined(run.report).find(words) != std::string::npos;
}

} // namespace

TEST(DamageRepairRetry, SectorsThatReadNowAreWrittenInPlaceAndTheMapFollows) {
    const std::vector<Span> damaged = {{4096, 2048}, {100 * 1024, 512}, {kSize - 100, 100}};
    const struct {
        const char* what;
        std::function<void(SectorIo&)> disk;
        RepairEnd end;
        std::vector<Span> stillBad;
    } cases[] = {
        {"the disk reads everything now", [](SectorIo&) {}, RepairEnd::Whole, {}},
        {"sectors that give in on the second try",
         [](SectorIo& io) {
             // Each of these ranges fails once and then reads. With two retry passes a later
             // attempt succeeds, so the copy ends whole.
             io.failFirst(4096, 6144, 1);
             io.failFirst(kSize - 100, kSize, 1);
         },
         RepairEnd::Whole,
         {}},
        {"one sector stays bad",
         [](SectorIo& io) { io.failAlways(4608, 5120); },
         RepairEnd::StillDamaged,
         {{4608, 512}}},
        {"everything stays bad",
         [](SectorIo& io) {
             io.failAlways(4096, 6144);
             io.failAlways(100 * 1024, 100 * 1024 + 512);
             io.failAlways(kSize - 100, kSize);
         },
         RepairEnd::StillDamaged, damaged},
    };
    // Each case starts from a new damaged copy and a new SectorIo, so failure counts from one case
    // do not carry into the next.
    for (const auto& c : cases) {
        DamagedCopy copy(damaged);
        SectorIo io(kSector);
        c.disk(io);
        // Two passes are needed for the case whose sectors read on the second try.
        const Outcome run = Retry(io, copy.target, 2);
        EXPECT_EQ(run.result.end, c.end) << c.what << "\n" << Joined(run.report);
        EXPECT_TRUE(ReadFile(copy.target) == copy.zeroed(c.stillBad)) << c.what;
        EXPECT_EQ(ModifiedNs(copy.target), kCopyTime) << c.what << ": the copy keeps its time";
        struct stat st {};
        ::stat(copy.target.c_str(), &st);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << c.what;
        std::int64_t still = 0;
        for (const Span& s : c.stillBad)
            still += s.length;
        EXPECT_EQ(run.result.stillDamaged, still) << c.what;
        // The three spans total 2048 + 512 + 100 = 2660 bytes, so "one sector stays bad" expects
        // 2148 bytes recovered and "everything stays bad" expects 0.
        EXPECT_EQ(run.result.recovered, 2048 + 512 + 100 - still) << c.what;
        if (c.end == RepairEnd::Whole) {
            // When nothing stays unreadable the map is removed instead of being rewritten as
            // empty.
            EXPECT_FALSE(test::Exists(copy.map)) << c.what << ": a whole copy has no map";
            EXPECT_TRUE(Says(run, copy.target + " is now whole")) << Joined(run.report);
            continue;
        }
        const auto map = ReadDamageMap(copy.map);
        ASSERT_TRUE(map.has_value()) << c.what;
        DamageMap expected;
        for (const Span& s : c.stillBad)
            expected.add(s.offset, s.length);
        EXPECT_EQ(map->damaged, expected) << c.what;
        EXPECT_EQ(map->status, '+') << c.what << ": the map is a finished copy's again";
        EXPECT_EQ(map->source, copy.source) << c.what << ": and still names its source";
        // The rewritten map must still carry a copy mark, and Unmarked is the only state rejected
        // here.
        EXPECT_EQ(ReadCopyMark(copy.map).state == CopyMark::State::Unmarked, false) << c.what;
        EXPECT_TRUE(Says(run, "Unreadable data is still in " + std::to_string(still) + " bytes")) << c.what;
    }
}

TEST(DamageRepairRetry, AReadOnlyCopyOfADiscIsRepairedAndStaysReadOnly) {
    // 1024 damaged bytes, of which only the first sector fails again. Only {4096, 512} should stay
    // zero, even though the copy was read-only before the repair.
    DamagedCopy copy({{4096, 1024}});
    ::chmod(copy.target.c_str(), 0444);
    SectorIo io(kSector);
    io.failAlways(4096, 4608);
    const Outcome run = Retry(io, copy.target);
    EXPECT_EQ(run.result.end, RepairEnd::StillDamaged) << Joined(run.report);
    EXPECT_TRUE(ReadFile(copy.target) == copy.zeroed({{4096, 512}}));
    struct stat st {};
    ::stat(copy.target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(ModifiedNs(copy.target), kCopyTime);

    // Stopped halfway, the copy is read-only again at once; its map keeps its mode and times for a
    // repair that a kill cut short.
    DamagedCopy halfway({{4096, 4096}});
    ::chmod(halfway.target.c_str(), 0444);
    SectorIo disk(kSector);
    disk.failAlways(4096, 8192);
    int asked = 0;
    // keepGoing answers true on its first call and false on its second, so the repair stops after
    // making some progress.
    EXPECT_EQ(Retry(disk, halfway.target, 1, [&] { return ++asked < 2; }).result.end, RepairEnd::Stopped);
    ::stat(halfway.target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    const auto map = ReadDamageMap(halfway.map);
    ASSERT_TRUE(map.has_value() && map->copyState.has_value());
    // The access time is compared with itself, so only the stored mode 0444 and the modification
    // time kCopyTime are really checked.
    EXPECT_EQ(*map->copyState, (CopyState{0444, map->copyState->accessedNs, kCopyTime}));
}

TEST(DamageRepairRetry, ASecondRetryGetsWhatTheFirstLeftWhenTheDiskGivesIn) {
    DamagedCopy copy({{8192, 4096}});
    SectorIo io(kSector);
    // The same SectorIo serves both retries, so its count of failed reads carries over and the
    // second retry's read is the one that succeeds.
    io.failFirst(8192, 12288, 3); // the first retry's trimming, scraping and one retry pass fail
    EXPECT_EQ(Retry(io, copy.target).result.end, RepairEnd::StillDamaged);
    const Outcome second = Retry(io, copy.target);
    EXPECT_EQ(second.result.end, RepairEnd::Whole) << Joined(second.report);
    EXPECT_TRUE(ReadFile(copy.target) == copy.data);
}

TEST(DamageRepairRetry, AStoppedRetryGoesOnWhereItWasAndEndsAsOneUninterrupted) {
    const std::vector<Span> damaged = {{0, 8192}, {64 * 1024, 16384}};
    auto disk = [](SectorIo& io) {
        // One sector in the first span never reads. The other range fails twice and then reads, so
        // both runs end StillDamaged with only 1024..1536 left bad.
        io.failAlways(1024, 1536);
        io.failFirst(64 * 1024 + 4096, 64 * 1024 + 6144, 2);
    };
    DamagedCopy whole(damaged);
    SectorIo io1(kSector);
    disk(io1);
    int turns = 0; // every point where a repair can be stopped
    // This keepGoing never asks to stop. It only counts how often the repair asks, which gives
    // every stop point to try below.
    const Outcome uninterrupted = Retry(io1, whole.target, 2, [&] { return ++turns > 0; });
    ASSERT_EQ(uninterrupted.result.end, RepairEnd::StillDamaged);
    // Fewer than six stop points would leave too few interruptions for the loop below to test.
    ASSERT_GT(turns, 5);

    // For each stop point a new copy is stopped at its stopAt-th question and then resumed without
    // a stop hook. The file and the map must then match the uninterrupted run's.
    for (int stopAt = 1; stopAt < turns; ++stopAt) {
        DamagedCopy copy(damaged);
        SectorIo io(kSector);
        disk(io);
        int asked = 0;
        // The lambda answers true while asked < stopAt; for stopAt 1 the very first question stops
        // the repair.
        const Outcome stopped = Retry(io, copy.target, 2, [&] { return ++asked < stopAt; });
        ASSERT_EQ(stopped.result.end, RepairEnd::Stopped) << stopAt;
        const auto halfway = ReadDamageMap(copy.map);
        ASSERT_TRUE(halfway.has_value());
        // Any status other than '+' marks the map as that of an unfinished repair, which a later
        // retry resumes.
        EXPECT_NE(halfway->status, '+') << "a stopped repair's map tells where it was";
        EXPECT_EQ(ModifiedNs(copy.target), kCopyTime) << "also a stopped repair keeps the copy's time";
        const Outcome resumed = Retry(io, copy.target, 2);
        EXPECT_EQ(resumed.result.end, RepairEnd::StillDamaged) << stopAt << "\n" << Joined(resumed.report);
        EXPECT_TRUE(ReadFile(copy.target) == ReadFile(whole.target)) << stopAt;
        EXPECT_EQ(ReadDamageMap(copy.map)->damaged, ReadDamageMap(whole.map)->damaged) << stopAt;
    }
}

TEST(DamageRepairRetry, RefusesWhatItCannotTrustAndLeavesTheCopyAsItWas) {
    const std::vector<Span> damaged = {{4096, 512}};
    const struct {
        const char* what;
        std::function<void(DamagedCopy&)> change;
        RepairEnd end;
        const char* says;
    } cases[] = {
        {"the source was changed since the copy",
         [](DamagedCopy& c) { SetModified(c.source, kCopyTime + 1); }, RepairEnd::SourceChanged,
         "is not the file"},
        {"the source is shorter now", [](DamagedCopy& c) { ::truncate(c.source.c_str(), kSize - 1); },
         RepairEnd::SourceChanged, "is not the file"},
        {"the source is gone", [](DamagedCopy& c) { ::unlink(c.source.c_str()); }, RepairEnd::NoSource,
         "Can't read"},
        {"no map", [](DamagedCopy& c) { ::unlink(c.map.c_str()); }, RepairEnd::NoMap, "No damage map"},
        {"a map of another length",
         [](DamagedCopy& c) {
             ::truncate(c.target.c_str(), kSize + 512);
             // Truncating changes the copy's modification time, so it is set back to kCopyTime;
             // only the length then disagrees with the map.
             SetModified(c.target, kCopyTime);
         },
         RepairEnd::NoMap, "No damage map"},
        {"a copy not finished yet", [](DamagedCopy& c) { test::WriteFile(PartialPathOf(c.target), "x"); },
         RepairEnd::NoMap, "No damage map"},
    };
    // In every case the copy, its map and its time must be exactly as they were before the retry.
    for (const auto& c : cases) {
        DamagedCopy copy(damaged);
        c.change(copy);
        const std::string before = ReadFile(copy.target);
        const std::string mapBefore = ReadFile(copy.map);
        SectorIo io(kSector);
        const Outcome run = Retry(io, copy.target);
        EXPECT_EQ(run.result.end, c.end) << c.what << "\n" << Joined(run.report);
        EXPECT_TRUE(Says(run, c.says)) << c.what << "\n" << Joined(run.report);
        EXPECT_TRUE(ReadFile(copy.target) == before) << c.what;
        EXPECT_EQ(ReadFile(copy.map), mapBefore) << c.what;
        EXPECT_EQ(ModifiedNs(copy.target), kCopyTime) << c.what;
    }
}

TEST(DamageRepairRetry, AMapThatNamesNoSourceIsLeftForAFillFromAnotherCopy) {
    // `false` writes the map without the source's path, so retry has nothing to read from and
    // leaves the copy for a fill.
    DamagedCopy copy({{4096, 512}}, false);
    SectorIo io(kSector);
    const Outcome run = Retry(io, copy.target);
    EXPECT_EQ(run.result.end, RepairEnd::NoSource);
    EXPECT_TRUE(Says(run, "does not name the file it was copied from")) << Joined(run.report);
    EXPECT_TRUE(ReadFile(copy.target) == copy.zeroed({{4096, 512}}));
}

TEST(DamageRepairRetry, ACopyClaimedByAnotherCopyIsLeftAlone) {
    DamagedCopy copy({{4096, 512}});
    TargetLock other;
    // This process holds the copy's lock, so a retry run from another process is expected to be
    // refused.
    ASSERT_EQ(other.tryLock(copy.target), TargetLock::Result::Held);
    // The claim is per process: another process holds it.
    const pid_t child = ::fork();
    if (child == 0) {
        SectorIo io(kSector);
        ::_exit(Retry(io, copy.target).result.end == RepairEnd::InUse ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(ReadFile(copy.target) == copy.zeroed({{4096, 512}}));
}

TEST(DamageRepairFill, ASecondCopyFillsTheDamagedAreasWhenItAgreesWithTheGoodOnes) {
    const std::vector<Span> damaged = {{0, 4096}, {70000, 3000}, {kSize - 512, 512}};
    DamagedCopy copy(damaged);
    // The second copy holds the full, undamaged data. In this test the SectorIo failures decide
    // which of its ranges cannot be read.
    const std::string other = copy.dir.write("backup.raw", copy.data);
    // A different time on the other copy must not cause a refusal; only the source is checked
    // against the stamp.
    SetModified(other, kCopyTime + 77); // another copy's own time does not matter
    SectorIo io(kSector);
    io.failAlways(0, 4096); // the second copy is damaged too, at the front
    const Outcome run = Fill(io, other, copy.source, copy.target);
    EXPECT_EQ(run.result.end, RepairEnd::StillDamaged) << Joined(run.report);
    EXPECT_TRUE(ReadFile(copy.target) == copy.zeroed({{0, 4096}}));
    // The damaged spans at 70000 and at the end are filled from the other copy, and only the range
    // the other copy could not read stays in the map.
    EXPECT_EQ(ReadDamageMap(copy.map)->damaged.ranges(), (std::vector<ByteRange>{{0, 4096}}));

    SectorIo healthy(kSector);
    // A second fill with a disk that reads everything makes the copy whole and removes the map.
    // The copy's original time is kept.
    const Outcome again = Fill(healthy, other, copy.source, copy.target);
    EXPECT_EQ(again.result.end, RepairEnd::Whole) << Joined(again.report);
    EXPECT_TRUE(ReadFile(copy.target) == copy.data);
    EXPECT_FALSE(test::Exists(copy.map));
    EXPECT_EQ(ModifiedNs(copy.target), kCopyTime);
}

TEST(DamageRepairFill, AnOtherFileThatDiffersIsRefusedBeforeAnythingIsWritten) {
    const std::vector<Span> damaged = {{4096, 4096}};
    const struct {
        const char* what;
        std::function<std::string(const DamagedCopy&)> other;
        RepairEnd end;
        std::string says;
    } cases[] = {
        {"another file of the same length",
         [](const DamagedCopy& c) { return c.dir.write("other", test::RandomBytes(kSize, 8)); },
         RepairEnd::Disagrees, "does not hold the same data"},
        {"one byte differs in a good area",
         [](const DamagedCopy& c) {
             std::string bytes = c.data;
             // kSize / 2 is 131122, well outside the damaged area 4096..8192. The report counts
             // positions from one, so it names 131123.
             bytes[kSize / 2] ^= 1;
             return c.dir.write("other", bytes);
         },
         RepairEnd::Disagrees, "they differ at position " + std::to_string(kSize / 2 + 1)},
        {"a shorter file",
         [](const DamagedCopy& c) { return c.dir.write("other", c.data.substr(0, kSize - 1)); },
         RepairEnd::Disagrees, "is not as long as"},
        {"the copy itself", [](const DamagedCopy& c) { return c.target; }, RepairEnd::Disagrees, "itself"},
        {"a missing file", [](const DamagedCopy& c) { return c.dir.file("nothing"); }, RepairEnd::NoSource,
         "Can't read"},
        {"a FIFO, which must not hang the fill",
         [](const DamagedCopy& c) {
             ::mkfifo(c.dir.file("fifo").c_str(), 0600);
             // Opening a FIFO for reading blocks until a writer appears. The fill must report it
             // as unreadable instead of waiting.
             return c.dir.file("fifo");
         },
         RepairEnd::NoSource, "Can't read"},
        {"a folder", [](const DamagedCopy& c) { return c.dir.path(); }, RepairEnd::NoSource, "Can't read"},
    };
    // In every case neither the copy nor its map may be changed, because the other file is refused
    // before any write.
    for (const auto& c : cases) {
        DamagedCopy copy(damaged);
        const std::string other = c.other(copy);
        const std::string mapBefore = ReadFile(copy.map);
        SectorIo io(kSector);
        const Outcome run = Fill(io, other, copy.source, copy.target);
        EXPECT_EQ(run.result.end, c.end) << c.what << "\n" << Joined(run.report);
        EXPECT_TRUE(Says(run, c.says)) << c.what << "\n" << Joined(run.report);
        EXPECT_TRUE(ReadFile(copy.target) == copy.zeroed(damaged)) << c.what;
        EXPECT_EQ(ReadFile(copy.map), mapBefore) << c.what;
    }
}

TEST(DamageRepairFill, TheSourceMustBeTheFileTheCopyWasMadeFrom) {
    DamagedCopy copy({{4096, 512}});
    const std::string other = copy.dir.write("backup.raw", copy.data);
    // The stranger's time differs from the source's stamp, so the fill is refused as SourceChanged
    // even though the other copy matches.
    const std::string stranger = copy.dir.write("stranger.raw", test::RandomBytes(kSize, 9));
    SetModified(stranger, kCopyTime + 5);
    SectorIo io(kSector);
    const Outcome run = Fill(io, other, stranger, copy.target);
    EXPECT_EQ(run.result.end, RepairEnd::SourceChanged) << Joined(run.report);
    EXPECT_TRUE(ReadFile(copy.target) == copy.zeroed({{4096, 512}}));
}

TEST(DamageRepairSummary, CountsEachCopyByHowItsRepairEnded) {
    const struct {
        std::vector<RepairResult> results;
        const char* text;
    } cases[] = {
        {{}, "Done: nothing repaired, 0 bytes recovered"},
        {{{.end = RepairEnd::Whole, .recovered = 4096}, {.end = RepairEnd::Whole, .recovered = 512}},
         "Done: 2 whole now, 4608 bytes recovered"},
        {{{.end = RepairEnd::StillDamaged, .recovered = 100, .stillDamaged = 512},
          {.end = RepairEnd::StillDamaged, .stillDamaged = 1024},
          {.end = RepairEnd::Disagrees},
          {.end = RepairEnd::NoMap}},
         "Done: 2 still damaged (1536 bytes unreadable), 2 left alone, 100 bytes recovered"},
        {{{.end = RepairEnd::Stopped, .recovered = 7, .stillDamaged = 9}},
         "Done: 1 stopped, 7 bytes recovered"},
        {{{.end = RepairEnd::Whole},
          {.end = RepairEnd::StillDamaged, .stillDamaged = 1},
          {.end = RepairEnd::InUse},
          {.end = RepairEnd::Stopped}},
         "Done: 1 whole now, 1 still damaged (1 bytes unreadable), 1 left alone, 1 stopped, 0 bytes "
         "recovered"},
    };
    for (const auto& c : cases) {
        // Each case builds a new tally, so the counts of one case do not carry into the next.
        RepairTally tally;
        for (const RepairResult& r : c.results)
            tally.add(r);
        EXPECT_EQ(FormatRepairSummary(tally), c.text);
    }
}
