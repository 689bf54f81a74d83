// The whole batch's progress: the counters a batch keeps, the time left at its average speed, the
// texts made of them, and the status while a copy works through unreadable blocks.

#include "engine/copy/batchprogress.h"
#include "engine/copy/batchsummary.h"
#include "engine/copy/blocktransfer.h"
#include "engine/copy/copybatch.h"
#include "engine/copy/copysession.h"
#include "engine/io/paths.h"
#include "tests/engine/faultyio.h"
#include "tests/engine/scriptedhost.h"
#include "tests/support/tempdir.h"

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace vxn;
using test::ReadFile;
using test::WriteFile;

namespace {

constexpr std::int64_t KB = 1024;
constexpr std::int64_t MB = 1024 * KB;
constexpr std::int64_t GB = 1024 * MB;

Clock::time_point At(double seconds) {
    return Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
}

// A scripted host whose entries are added by their source alone.
class ListingHost : public test::ScriptedHost {
  public:
    EntryId add(const std::string& source, bool checked = true) { return addEntry(source, checked); }
};

// Block I/O that calls back on every read and in-kernel copy, so a test can look at the state
// of a copy from inside it, as the 500 ms tick does from its own thread.
class WatchedIo : public test::FaultyIo {
  public:
    std::function<void(std::int64_t offset)> onRead;
    ssize_t pread(int fd, void* buffer, std::size_t count, std::int64_t offset) override {
        if (onRead)
            onRead(offset);
        return FaultyIo::pread(fd, buffer, count, offset);
    }
    ssize_t copyRange(int in, std::int64_t inOffset, int out, std::int64_t outOffset,
                      std::size_t count) override {
        if (onRead)
            onRead(inOffset);
        return FaultyIo::copyRange(in, inOffset, out, outOffset, count);
    }
};

} // namespace

TEST(BatchProgressText, CountsSizesAndDurations) {
    const struct {
        std::int64_t n;
        const char* separator;
        const char* text;
    } counts[] = {{0, ".", "0"},        {999, ".", "999"},           {1000, ".", "1,000"},
                  {2999, ".", "2,999"}, {1234567, ",", "1.234.567"}, {-4321, ".", "-4,321"}};
    for (const auto& c : counts)
        EXPECT_EQ(FormatCount(c.n, c.separator), c.text) << c.n;

    const struct {
        std::int64_t bytes;
        const char* separator;
        const char* text;
    } sizes[] = {
        {0, ".", "0 bytes"},
        {1, ".", "1 byte"},
        {1023, ".", "1023 bytes"},
        {1024, ".", "1.0 KB"},
        {1536, ",", "1,5 KB"},
        {12 * KB + 307, ".", "12.3 KB"},
        {MB - 1, ".", "1.0 MB"},
        {MB * 10 + MB * 3 / 40, ".", "10.1 MB"}, // 10.075
        {GB + GB / 5, ".", "1.2 GB"},
        {8 * GB, ".", "8.0 GB"},
        {3 * 1024 * GB, ".", "3.0 TB"},
    };
    for (const auto& s : sizes)
        EXPECT_EQ(FormatSize(s.bytes, s.separator), s.text) << s.bytes;

    const struct {
        std::int64_t seconds;
        const char* text;
    } durations[] = {{0, "1 s"},    {45, "45 s"},  {59, "59 s"},       {60, "1 min"},
                     {89, "1 min"}, {90, "2 min"}, {180, "3 min"},     {3569, "59 min"},
                     {3570, "1 h"}, {3600, "1 h"}, {7500, "2 h 5 min"}};
    for (const auto& d : durations)
        EXPECT_EQ(FormatDuration(d.seconds), d.text) << d.seconds;
}

TEST(BatchProgressText, OverallPartNamesFileBytesPercentAndTimeLeft) {
    const struct {
        BatchProgress::Snapshot s;
        const char* separator;
        const char* full;
        const char* shortText;
    } cases[] = {
        {{12, 11, 2999, GB * 123 / 100, 8 * GB, 180},
         ".",
         "file 12 of 2,999, 1.2 GB of 8.0 GB (15 %), 3 min left",
         "file 12 of 2,999 (15 %), 3 min left"},
        {{1, 0, 1, 512, 4096, -1}, ".", "file 1 of 1, 512 bytes of 4.0 KB (12 %)", "file 1 of 1 (12 %)"},
        {{3, 3, 3, 4096, 4096, -1}, ",", "file 3 of 3, 4,0 KB of 4,0 KB (100 %)", "file 3 of 3 (100 %)"},
        // Files that hold no bytes: the percentage goes by files.
        {{2, 1, 4, 0, 0, -1}, ".", "file 2 of 4, 0 bytes of 0 bytes (25 %)", "file 2 of 4 (25 %)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatBatchProgress(c.s, c.separator), c.full);
        EXPECT_EQ(FormatBatchProgressShort(c.s, c.separator), c.shortText);
    }
    EXPECT_EQ(FormatDamagedArea("video.mkv", GB + GB / 5, "."),
              "video.mkv: reading damaged area at 1.2 GB...");
}

TEST(BatchProgressCounters, FilesBytesAndTimeLeftFollowTheBatch) {
    // Three files of 100, 300 and 600 MB; the clock is the test's.
    BatchProgress p;
    p.begin(3, 1000 * MB, At(100));
    struct Step {
        std::function<void()> act;
        double now;
        std::int64_t current; // bytes of the file in progress
        std::int64_t file, filesDone, bytes, secondsLeft;
    };
    const Step steps[] = {
        // Nothing moved yet, and too early to say anything about time.
        {[&] { p.startFile(100 * MB); }, 100, 0, 1, 0, 0, -1},
        {[&] { p.addMoved(40 * MB); }, 102, 40 * MB, 1, 0, 40 * MB, -1},
        // Five seconds in: 50 MB moved is 10 MB/s on average; 950 MB left take 95 s.
        {[&] { p.addMoved(10 * MB); }, 105, 50 * MB, 1, 0, 50 * MB, 95},
        // The file's progress never counts beyond its size.
        {[&] { p.addMoved(50 * MB); }, 110, 150 * MB, 1, 0, 100 * MB, 90},
        // Between files only finished files count.
        {[&] { p.fileFinished(100 * MB, true, At(110)); }, 110, 100 * MB, 1, 1, 100 * MB, 90},
        // A skipped file counts as done without moving a byte: the average stays 10 MB/s, so the
        // 600 MB left take 60 s.
        {[&] {
             p.startFile(300 * MB);
             p.fileFinished(300 * MB, false, At(110));
             p.startFile(600 * MB);
         },
         110, 0, 3, 2, 400 * MB, 60},
        // Ten slow seconds lower the average to 101 MB in 20 s, not to the last tick's speed:
        // 599 MB left take 119 s.
        {[&] { p.addMoved(1 * MB); }, 120, 1 * MB, 3, 2, 401 * MB, 119},
        {[&] { p.fileFinished(600 * MB, true, At(130)); }, 130, 0, 3, 3, 1000 * MB, -1},
    };
    int i = 0;
    for (const Step& s : steps) {
        s.act();
        const BatchProgress::Snapshot snap = p.snapshot(s.current, At(s.now));
        EXPECT_EQ(snap.file, s.file) << "step " << i;
        EXPECT_EQ(snap.filesDone, s.filesDone) << "step " << i;
        EXPECT_EQ(snap.totalFiles, 3) << "step " << i;
        EXPECT_EQ(snap.bytes, s.bytes) << "step " << i;
        EXPECT_EQ(snap.totalBytes, 1000 * MB) << "step " << i;
        EXPECT_EQ(snap.secondsLeft, s.secondsLeft) << "step " << i;
        ++i;
    }

    // A file added while the batch runs grows the totals; a new batch starts from nothing.
    p.addFile(24 * MB);
    EXPECT_EQ(p.snapshot(0, At(130)).totalFiles, 4);
    EXPECT_EQ(p.snapshot(0, At(130)).totalBytes, 1024 * MB);
    p.begin(1, 10, At(200));
    const auto fresh = p.snapshot(0, At(300));
    EXPECT_EQ(fresh.filesDone, 0);
    EXPECT_EQ(fresh.bytes, 0);
    EXPECT_EQ(fresh.secondsLeft, -1) << "nothing moved in this batch yet";
}

class BatchProgressRun : public ::testing::Test {
  protected:
    test::TempDir dir;
    std::string src = dir.file("src");
    std::string dst = dir.file("out");
    ListingHost host;
    WatchedIo io;
    CopySession session{host, host.queue, &io};

    void SetUp() override {
        ::mkdir(src.c_str(), 0755);
        ::mkdir(dst.c_str(), 0755);
    }
    EntryId add(const std::string& name, std::int64_t size, bool checked = true) {
        WriteFile(src + "/" + name, std::string(static_cast<std::size_t>(size), 'x'));
        return host.add(src + "/" + name, checked);
    }
};

TEST_F(BatchProgressRun, TheBatchCountsItsFilesOnceAndEveryFileItFinishes) {
    add("a", 1000);
    add("unchecked", 5000, false);
    add("b", 3000);
    add("skip", 2000);
    add("c", 4000);
    WriteFile(dst + "/skip", "old"); // the default answer skips it
    session.setDefaultAction(DefaultAction::Skip);

    // Seen each time the batch hands out its next file, and at its end: what it has finished.
    std::vector<std::pair<std::int64_t, std::int64_t>> seen;
    const auto look = [&] {
        seen.emplace_back(session.batchProgress().filesDone(), session.batchProgress().bytesDone());
    };
    host.onFileStart = [&](int) { look(); };
    CopyBatch batch(session, dst);
    ASSERT_TRUE(RunBatch(batch, session));
    look();
    EXPECT_EQ(session.batchProgress().totalFiles(), 4);
    EXPECT_EQ(session.batchProgress().totalBytes(), 10000);
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected{
        {0, 0}, {1, 1000}, {2, 4000}, {3, 6000}, {4, 10000}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(session.batchProgress().active());
    EXPECT_EQ(ReadFile(dst + "/skip"), "old");
}

TEST_F(BatchProgressRun, EntriesAddedWhileTheBatchRunsAreCountedWhenTheBatchMeetsThem) {
    WriteFile(src + "/a", std::string(700, 'a'));
    WriteFile(src + "/b", std::string(300, 'b'));
    host.addEntry(src + "/a");
    std::vector<std::int64_t> totals;
    host.onFileStart = [&](int n) {
        totals.push_back(session.batchProgress().totalFiles());
        if (n == 1) // the user sends b while a is copied
            host.addEntry(src + "/b");
    };
    CopyBatch batch(session, dst);
    ASSERT_TRUE(RunBatch(batch, session));
    EXPECT_EQ(totals, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(session.batchProgress().totalBytes(), 1000);
    EXPECT_EQ(session.batchProgress().filesDone(), 2);
}

TEST_F(BatchProgressRun, TheTickAddsTheOverallPartToTheSpeedLine) {
    add("first.bin", 2048);
    add("second.bin", 1024);
    std::vector<CopySession::TickResult> ticks;
    host.onYield = [&](int) { ticks.push_back(session.progressTick(".")); };
    CopyBatch batch(session, dst);
    ASSERT_TRUE(RunBatch(batch, session));
    ASSERT_FALSE(ticks.empty());
    bool sawFirst = false, sawSecond = false;
    for (const auto& t : ticks) {
        if (t.statusLine.empty())
            continue;
        ASSERT_FALSE(t.overall.empty());
        // The speed part stays as it was; the overall part follows it.
        const std::string speedPart = " [" + t.speed + " KB/s] - ";
        ASSERT_NE(t.statusLine.find(speedPart), std::string::npos) << t.statusLine;
        EXPECT_EQ(t.statusLine.substr(t.statusLine.find(speedPart) + speedPart.size()), t.overall);
        sawFirst = sawFirst || (t.statusLine.rfind("first.bin... [", 0) == 0 &&
                                t.overall.rfind("file 1 of 2, ", 0) == 0 &&
                                t.overall.find(" of 3.0 KB (") != std::string::npos);
        sawSecond = sawSecond || (t.statusLine.rfind("second.bin... [", 0) == 0 &&
                                  t.overall.rfind("file 2 of 2, ", 0) == 0);
        EXPECT_TRUE(t.damaged.empty());
    }
    EXPECT_TRUE(sawFirst);
    EXPECT_TRUE(sawSecond);
    // Outside a batch the line is what it always was.
    const auto after = session.progressTick(".");
    EXPECT_TRUE(after.overall.empty());
    EXPECT_EQ(after.statusLine, session.statusText() + " [" + after.speed + " KB/s]");
}

TEST_F(BatchProgressRun, UnreadableBlocksAreNamedInsteadOfTheSpeed) {
    add("bad.bin", 8 * 512);
    io.addBadRange(600, 601);
    std::vector<CopySession::TickResult> ticks;
    std::vector<std::int64_t> offsets;
    io.onRead = [&](std::int64_t offset) {
        offsets.push_back(offset);
        ticks.push_back(session.progressTick("."));
    };
    CopyBatch batch(session, dst);
    ASSERT_TRUE(RunBatch(batch, session));
    ASSERT_EQ(ticks.size(), offsets.size());
    // The first try moves the whole run at once and fails; the failed stretch is read once more,
    // named as damage, and handed to the rescue in phases, which names its phase.
    bool sawDamage = false;
    bool sawRescue = false;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const auto& t = ticks[i];
        if (i == 0) {
            EXPECT_EQ(t.damagedAt, -1) << "the run at full speed";
            continue;
        }
        if (t.damagedAt >= 0) {
            sawDamage = true;
            EXPECT_EQ(t.damaged, "bad.bin: reading damaged area at " + FormatSize(t.damagedAt, ".") + "...");
            EXPECT_EQ(t.overall.rfind("file 1 of 1, 0 bytes of 4.0 KB (0 %)", 0), 0u) << t.overall;
        } else {
            sawRescue = true;
            EXPECT_EQ(t.damaged.rfind("bad.bin: ", 0), 0u) << t.damaged;
        }
        if (!t.statusLine.empty()) {
            EXPECT_EQ(t.statusLine, t.damaged + " - " + t.overall);
        }
        EXPECT_EQ(t.statusLine.find("KB/s"), std::string::npos) << t.statusLine;
    }
    EXPECT_TRUE(sawDamage);
    EXPECT_TRUE(sawRescue);
    EXPECT_EQ(session.progress().DamagedAt.load(), -1) << "never past the file";
    EXPECT_TRUE(session.progressTick(".").damaged.empty());
}

TEST(BlockTransferDamagedArea, TheDamagedStateLastsUntilARunMovesWholeAgain) {
    test::TempDir dir;
    const std::string source = dir.file("s");
    WriteFile(source, std::string(512 * 512, 'd'));
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(dir.file("p").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    WatchedIo io;
    io.addBadRange(100 * 512, 100 * 512 + 1);
    std::atomic<std::int64_t> position{-1};
    std::vector<std::pair<std::int64_t, std::int64_t>> seen; // read offset, state then
    io.onRead = [&](std::int64_t offset) { seen.emplace_back(offset, position.load()); };
    BlockTransfer transfer(io, in, out, 512, false, [](const std::string&) {});
    transfer.setDamagedAt(&position);

    ASSERT_TRUE(transfer.moveBlocks(0, 256));
    EXPECT_EQ(seen.front(), std::make_pair(std::int64_t{0}, std::int64_t{-1})) << "the run at full speed";
    // Block by block, each read says where it is.
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].second, seen[i].first - seen[i].first % 512) << i;
    EXPECT_TRUE(transfer.inDamagedArea());
    EXPECT_EQ(position.load(), 255 * 512);

    // The next run still counts as damaged while it tries, and ends the state once it succeeds.
    seen.clear();
    ASSERT_TRUE(transfer.moveBlocks(256, 256));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), std::make_pair(std::int64_t{256 * 512}, std::int64_t{256 * 512}));
    EXPECT_FALSE(transfer.inDamagedArea());
    EXPECT_EQ(position.load(), -1);
    ::close(in);
    ::close(out);
}

// A batch on a medium where each file costs 20 ms besides 10 MB/s for its bytes, its files timed
// on the test's clock. At a fifth of the files, the time left must be the real one, where the
// batch's average speed in bytes is far off.
TEST(BatchProgressTimeLeft, CountsACostPerFileAsWellAsPerByte) {
    constexpr double kPerFile = 0.020;
    constexpr double kPerByte = 1.0 / (10 * MB);
    struct Case {
        const char* what;
        std::function<std::int64_t(int)> size; // of file i
        std::function<bool(int)> skipped;      // file i is there already
    };
    const Case cases[] = {
        {"small files of many sizes", [](int i) { return std::int64_t(1024 + (i * 7919) % (60 * 1024)); },
         [](int) { return false; }},
        {"small files first, large ones last",
         [](int i) {
             return i < 4000 ? std::int64_t(1024 + (i * 7919) % (15 * 1024)) : std::int64_t(8 * MB);
         },
         [](int) { return false; }},
        // A batch run again after an interruption: what is there already is skipped in no time.
        {"the first 500 files skipped", [](int i) { return std::int64_t(1024 + (i * 7919) % (60 * 1024)); },
         [](int i) { return i < 500; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        constexpr int kFiles = 5000;
        std::int64_t total = 0;
        for (int i = 0; i < kFiles; ++i)
            total += c.size(i);
        BatchProgress p;
        p.begin(kFiles, total, At(0));
        double now = 0;
        // What copying files [from, to) takes on the medium.
        const auto cost = [&](int from, int to) {
            double seconds = 0;
            for (int i = from; i < to; ++i)
                seconds += c.skipped(i) ? 0.0 : kPerFile + kPerByte * double(c.size(i));
            return seconds;
        };
        std::int64_t movedBytes = 0;
        for (int i = 0; i < kFiles / 5; ++i) {
            p.startFile(c.size(i));
            now += cost(i, i + 1);
            if (!c.skipped(i)) {
                p.addMoved(c.size(i));
                movedBytes += c.size(i);
            }
            p.fileFinished(c.size(i), !c.skipped(i), At(now));
        }
        const BatchProgress::Snapshot s = p.snapshot(0, At(now));
        const double truth = cost(kFiles / 5, kFiles);
        ASSERT_GT(s.secondsLeft, 0);
        EXPECT_NEAR(double(s.secondsLeft), truth, 0.05 * truth + 1);
        const double byBytesOnly = double(total - s.bytes) * now / double(movedBytes);
        if (std::string(c.what).starts_with("small files first"))
            EXPECT_GT(byBytesOnly, 2 * truth) << "the case tells the two apart";
    }
}

// Files all of one size cannot tell a cost per file from one per byte: the average speed decides.
TEST(BatchProgressTimeLeft, FilesOfOneSizeGoByTheAverageSpeed) {
    BatchProgress p;
    p.begin(100, 100 * MB, At(0));
    for (int i = 0; i < 20; ++i) {
        p.startFile(MB);
        p.addMoved(MB);
        p.fileFinished(MB, true, At(0.5 * (i + 1)));
    }
    EXPECT_EQ(p.snapshot(0, At(10)).secondsLeft, 40); // 80 MB at 2 MB/s
}

TEST(BatchProgressClock, AWaitCountsNeitherAgainstTheSpeedNorInTheTimeLeft) {
    BatchProgress p;
    p.begin(1, 1000, At(0));
    p.startFile(1000);
    p.addMoved(500);
    const std::int64_t before = p.snapshot(500, At(10)).secondsLeft;
    ASSERT_EQ(before, 10);
    p.pauseClock(At(10));
    EXPECT_EQ(p.snapshot(500, At(70)).secondsLeft, before) << "the time left stands still while waiting";
    p.resumeClock(At(70));
    EXPECT_EQ(p.snapshot(500, At(70)).secondsLeft, before) << "and the wait is not in the average";
    EXPECT_EQ(p.snapshot(500, At(75)).secondsLeft, 15);
}

// A pause that begins during a wait for a share and ends after it: the clock stands still from the
// first to the last, and only once.
TEST(BatchProgressClock, OverlappingWaitsStopTheClockFromTheFirstToTheLast) {
    BatchProgress p;
    p.begin(1, 1000, At(0));
    p.startFile(1000);
    p.addMoved(500);
    const std::int64_t before = p.snapshot(500, At(10)).secondsLeft;
    p.pauseClock(At(10));  // the share stops answering
    p.pauseClock(At(20));  // Pause
    p.resumeClock(At(30)); // the share is back
    EXPECT_EQ(p.snapshot(500, At(60)).secondsLeft, before) << "still paused";
    p.resumeClock(At(70)); // Continue
    EXPECT_EQ(p.snapshot(500, At(70)).secondsLeft, before);
    EXPECT_EQ(p.snapshot(500, At(75)).secondsLeft, 15);
    p.resumeClock(At(80)); // one too many changes nothing
    EXPECT_EQ(p.snapshot(500, At(80)).secondsLeft, 20);
}

namespace vxn {
namespace {

TEST(BatchSummaryText, CountsFilesAndFoldersGroupedByThrees) {
    const struct {
        BatchSummary summary;
        const char* text;
    } cases[] = {
        {{.copied = 3, .skipped = 1, .pending = 2}, "Done: 3 copied, 1 skipped, 0 failed, 2 pending"},
        {{.copied = 12345, .failed = 1000}, "Done: 12,345 copied, 0 skipped, 1,000 failed, 0 pending"},
        {{.copied = 1204, .damagedFiles = 2, .damagedBytes = 4096, .skipped = 3, .failed = 1, .folders = 37},
         "Done: 1,204 files in 37 folders copied (2 with unreadable data, 4096 bytes zero-filled), 3 "
         "skipped, 1 "
         "failed, 0 pending"},
        {{.copied = 0, .folders = 1}, "Done: 0 files in 1 folder copied, 0 skipped, 0 failed, 0 pending"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatBatchSummary(c.summary), c.text);
}

} // namespace
} // namespace vxn
