/*
 * These tests drive CopySession through CopyFixture. Each test writes sources under src, runs the
 * copy helper or copyOneFile, and then checks the target, the partial file, the host's messages
 * and questions, the queue entry and the journal. The tests cover exact sizes, file-level
 * failures, where a resume restarts, conflict answers, read and write errors with zero filling,
 * stops at checkpoints, files beyond 4 GiB, progress and speed limits, and typed outcomes. A small
 * file copied with copyOneFile gets its name only in commitCompleted, so the tests that call it
 * directly follow it with commitCompleted.
 */
#include "engine/copy/copysession.h"
#include "engine/journal/journal.h"
#include "tests/engine/copyfixture.h"
#include "tests/engine/queuewatch.h"

#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace vxn;
using test::Exists;
using test::FileSize;
using test::RandomBytes;
using test::ReadFile;
using test::WriteFile;

namespace {

class CopyTest : public test::CopyFixture {};

// Zeros builds n NUL bytes, the expected content where unreadable source bytes are written as
// zeros.
std::string Zeros(std::size_t n) {
    return std::string(n, '\0');
}

} // namespace

TEST_F(CopyTest, CopiesThroughThePartialFileAndCleansUp) {
    const std::string data = RandomBytes(300000, 1);
    WriteFile(src + "/a.bin", data);
    const EntryId id = copy("a.bin");
    EXPECT_EQ(ReadFile(dst + "/a.bin"), data);
    EXPECT_FALSE(Exists(partial("a.bin")));
    // A clean copy reports exactly two messages. The entry is removed from the queue and the
    // journal no longer holds the file.
    EXPECT_EQ(host.messages, (std::vector<std::string>{"a.bin...", "File copied!"}));
    EXPECT_TRUE(host.entry(id).removed);
    EXPECT_FALSE(inJournal("a.bin"));
    EXPECT_FALSE(session.stopRequested());
}

// Every block size is crossed with sizes at and around block boundaries. For example, with
// 512-byte blocks the last size is 300 * 512 + 7 = 153607 bytes, ending 7 bytes into a final
// partial block.
TEST_F(CopyTest, SizesAroundBlockBoundariesCopyExactly) {
    for (const std::int32_t blockSize : {512, 4096, 32768}) {
        session.setBlockSize(blockSize);
        for (const std::int64_t size :
             {0LL, 1LL, 511LL, 512LL, 513LL, 5LL * blockSize, 300LL * blockSize + 7}) {
            // The name carries both the block size and the size, so no two rounds write the same
            // file.
            const std::string name = "f" + std::to_string(blockSize) + "_" + std::to_string(size);
            const std::string data = RandomBytes(static_cast<std::size_t>(size), 7);
            WriteFile(src + "/" + name, data);
            copy(name);
            EXPECT_EQ(ReadFile(dst + "/" + name), data) << name;
        }
    }
}

TEST_F(CopyTest, FileLevelOutcomesReportUncheckAndKeepOrDropTheJournal) {
    WriteFile(src + "/locked", "x");
    WriteFile(src + "/ok", "data");
    // holder keeps an OFD write lock on src/locked for all cases. The lock is released only after
    // the loop.
    const int holder = ::open((src + "/locked").c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &lock), 0);
    // notafolder is a regular file, so no path can go through it. The expected message shows the
    // partial name is the target with ".vx" added.
    WriteFile(dir.file("notafolder"), "file in the way");

    const struct {
        const char* what;
        std::string source, target, message;
        bool journalKept;
    } cases[] = {
        {"itself", src + "/ok", src + "/ok", "Can't copy file to itself!", false},
        {"locked", src + "/locked", dst + "/locked", "File " + src + "/locked locked!", true},
        {"missing", src + "/missing", dst + "/missing", "Data read error " + src + "/missing, skipping!",
         true},
        {"partial path not usable", src + "/ok", dir.file("notafolder") + "/ok",
         "Can't write to " + dir.file("notafolder") + "/ok.vx", true},
        {"partial cannot be created", src + "/ok", dst + "/no/such/folder/ok", "Can't create file!", true},
    };
    for (const auto& c : cases) {
        host.messages.clear();
        const EntryId id = host.addEntry(c.source);
        journal.journalAdd(c.source, c.target);
        session.copyOneFile(c.source, c.target, id);
        ASSERT_FALSE(host.messages.empty()) << c.what;
        EXPECT_EQ(host.messages.back(), c.message) << c.what;
        EXPECT_FALSE(host.entry(id).checked) << c.what;
        EXPECT_FALSE(host.entry(id).removed) << c.what;
        bool kept = false;
        // The journal is searched for the source. Only the copy onto itself drops the entry; every
        // other case keeps it for a later run.
        for (const auto& e : journal.journalLoad().entries)
            kept = kept || e.source == c.source;
        EXPECT_EQ(kept, c.journalKept) << c.what;
        EXPECT_FALSE(session.stopRequested()) << c.what;
        // The entry is removed so the next case starts without it in the journal.
        journal.journalRemove(c.source);
    }
    ::close(holder);
    // The file standing where a folder was expected is left as it was.
    EXPECT_EQ(ReadFile(dir.file("notafolder")), "file in the way");
}

TEST_F(CopyTest, TheSameFileUnderAnotherPathIsNeverCopiedOntoItself) {
    WriteFile(src + "/precious", "only copy");
    // alias is a symlink to the src folder, so alias/precious and src/precious are one file. Even
    // with Rewrite as the default, the copy is refused and the only copy stays intact.
    ASSERT_EQ(::symlink(src.c_str(), dir.file("alias").c_str()), 0);
    session.setDefaultAction(DefaultAction::Rewrite);
    const EntryId id = host.addEntry(src + "/precious");
    session.copyOneFile(src + "/precious", dir.file("alias") + "/precious", id);
    EXPECT_EQ(host.messages.back(), "Can't copy file to itself!");
    EXPECT_EQ(ReadFile(src + "/precious"), "only copy");
}

TEST_F(CopyTest, ResumeRestartsAtTheLastIncompleteBlockAndTrustsWhatCameBefore) {
    constexpr std::int64_t kMiB = 1 << 20;
    const std::int64_t size = 3 * kMiB + 100;
    const std::string data = RandomBytes(static_cast<std::size_t>(size), 3);
    const struct {
        const char* what;
        std::int32_t blockSize;
        std::int64_t partialSize;
        std::int64_t restart; // first byte taken from the source
    } cases[] = {
        {"2 MiB and half a block", 512, 2 * kMiB + 256, 2 * kMiB},
        {"exactly 2 MiB", 512, 2 * kMiB, 2 * kMiB},
        {"the source's size", 512, size, 3 * kMiB},
        {"empty partial", 512, 0, 0},
        {"other block size", 4096, 2 * kMiB + 5000, 2 * kMiB + 4096},
    };
    // restart is the first byte taken from the source. With 512-byte blocks, a partial of 2 MiB +
    // 256 restarts at 2 MiB, dropping the half block, and a partial of the full size restarts at 3
    // MiB, redoing the last 100 bytes. With 4096-byte blocks, 2 MiB + 5000 keeps one whole block
    // past 2 MiB and drops 904 bytes.
    for (const auto& c : cases) {
        WriteFile(src + "/r", data);
        // The partial file holds marks where the copy may not look again: what survives shows where
        // it restarted. The last MiB before the restart is compared with the source, so it holds
        // the source's bytes.
        const std::int64_t checked = std::min(c.restart, kMiB);
        // The partial is partialSize bytes of 'M' with the checked window replaced by source
        // bytes. Any 'M' past the restart must not survive.
        std::string start(static_cast<std::size_t>(c.partialSize), 'M');
        start.replace(
            static_cast<std::size_t>(c.restart - checked), static_cast<std::size_t>(checked),
            data.substr(static_cast<std::size_t>(c.restart - checked), static_cast<std::size_t>(checked)));
        writePartial("r", start);
        host.messages.clear();
        session.setBlockSize(c.blockSize);
        host.answers = {{ConflictDecision::Resume, ApplyToAllChoice::None}};
        copy("r");
        const std::string result = ReadFile(dst + "/r");
        ASSERT_EQ(result.size(), data.size()) << c.what;
        // The leading 'M' bytes are still in the result, proving they were neither read again nor
        // compared. Everything from there on matches the source.
        const auto kept = static_cast<std::size_t>(c.restart - checked);
        EXPECT_TRUE(result.substr(0, kept) == std::string(kept, 'M')) << c.what;
        EXPECT_TRUE(result.substr(kept) == data.substr(kept)) << c.what;
        // The resume reports the existing partial, then "Appending r", then success, with no other
        // messages.
        EXPECT_EQ(host.messages,
                  (std::vector<std::string>{partial("r") + " exists!", "Appending r", "File copied!"}))
            << c.what;
        ::unlink((dst + "/r").c_str());
    }
}

TEST_F(CopyTest, PartialLargerThanTheSourceIsNotResumedAndAnOldTargetGetsItsNameBack) {
    WriteFile(src + "/s", "short");
    WriteFile(dst + "/s", "a longer old target");
    session.setDefaultAction(DefaultAction::Resume);
    const EntryId id = copy("s");
    // The 19-byte old target is longer than the 5-byte source, so the default Resume cannot apply.
    // The file is skipped with "New size", and the target keeps its name and text.
    EXPECT_EQ(host.messages,
              (std::vector<std::string>{dst + "/s exists!", "New size, skipping " + src + "/s"}));
    EXPECT_EQ(ReadFile(dst + "/s"), "a longer old target");
    EXPECT_FALSE(Exists(partial("s")));
    EXPECT_FALSE(host.entry(id).checked);
    EXPECT_TRUE(inJournal("s"));
}

TEST_F(CopyTest, ExistingTargetReplacesAStalePartialBeforeTheDecision) {
    const std::string data = RandomBytes(4000, 5);
    WriteFile(src + "/t", data);
    WriteFile(dst + "/t", data.substr(0, 1024));
    writePartial("t", "stale partial, longer than the target............................................");
    host.answers = {{ConflictDecision::Resume, ApplyToAllChoice::None}};
    copy("t");
    ASSERT_EQ(host.questions.size(), 1u);
    // The question reports 1024, the old target's size rather than the longer stale partial's.
    // This shows the target took the partial's place before asking, and the resume then completes
    // all 4000 bytes.
    EXPECT_EQ(host.questions[0].partialSize, 1024);
    EXPECT_EQ(host.questions[0].sourceSize, 4000);
    EXPECT_EQ(ReadFile(dst + "/t"), data);
}

TEST_F(CopyTest, SkipLeavesEveryFileAsItWasAndReportsOnlyTheConflict) {
    WriteFile(src + "/k", "new");
    WriteFile(dst + "/k", "old");
    writePartial("k", "an older partial copy");
    session.setDefaultAction(DefaultAction::Skip);
    copy("k");
    EXPECT_EQ(host.messages, (std::vector<std::string>{dst + "/k exists!"}));
    EXPECT_EQ(ReadFile(dst + "/k"), "old");
    EXPECT_EQ(ReadFile(partial("k")), "an older partial copy");
    EXPECT_TRUE(host.questions.empty());
    // With Skip as the default, no question is asked, the conflict message is the only message,
    // and both the target and the partial are unchanged.
    EXPECT_EQ(session.statusText(), "Skipping k");
}

TEST_F(CopyTest, RewriteStartsOverAndAnswersForAllLastUntilReset) {
    for (const char* name : {"1", "2"}) {
        WriteFile(src + "/" + name, "fresh content");
        WriteFile(dst + "/" + name, "old content, longer than the new one");
    }
    host.answers = {{ConflictDecision::Rewrite, ApplyToAllChoice::RewriteAll}};
    copy("1");
    copy("2");
    // The old targets are longer than the new content, so "fresh content" alone in both shows each
    // was started over rather than overwritten in place.
    EXPECT_EQ(host.questions.size(), 1u) << "the second conflict is answered by the answer for all";
    EXPECT_EQ(ReadFile(dst + "/1"), "fresh content");
    EXPECT_EQ(ReadFile(dst + "/2"), "fresh content");
    EXPECT_NE(std::find(host.messages.begin(), host.messages.end(), "Rewriting 2"), host.messages.end());
}

TEST_F(CopyTest, ClosingTheQuestionSkipsAndTheNextConflictAsksAgain) {
    for (const char* name : {"1", "2"}) {
        WriteFile(src + "/" + name, "new");
        WriteFile(dst + "/" + name, "old");
    }
    // With no scripted answers, each conflict asks again, and the unanswered first conflict leaves
    // target 1 as "old".
    copy("1"); // an empty script answers like the close box
    copy("2");
    EXPECT_EQ(host.questions.size(), 2u);
    EXPECT_EQ(ReadFile(dst + "/1"), "old");
}

TEST_F(CopyTest, ReadErrorWithStopOnReadErrorBreaksAtTheBlocksFirstBytePosition) {
    const std::string data = RandomBytes(512 * 8, 9);
    WriteFile(src + "/bad", data);
    // Bytes 600 to 700 lie in the second 512-byte block, bytes 512 to 1023.
    io.addBadRange(600, 700); // inside the second block
    session.setStopOnReadError(true);
    const EntryId id = copy("bad");
    // 513 is that block's first byte counted from 1. The partial keeps only the 512 good bytes,
    // the entry stays checked, and the batch stops.
    EXPECT_EQ(host.messages.back(), "Break: error read block 513");
    EXPECT_TRUE(host.entry(id).checked);
    EXPECT_TRUE(session.stopRequested());
    EXPECT_TRUE(inJournal("bad"));
    EXPECT_EQ(ReadFile(partial("bad")), data.substr(0, 512));
    EXPECT_FALSE(Exists(dst + "/bad"));
}

TEST_F(CopyTest, ReadErrorBeforeAnyWriteKeepsTheResumedPart) {
    const std::string data = RandomBytes(512 * 8, 9);
    WriteFile(src + "/bad", data);
    // The partial is 3 * 512 + 10 = 1546 bytes. The resume restarts at 1536, and the very first
    // read there fails.
    writePartial("bad", data.substr(0, 512 * 3 + 10));
    io.addBadRange(512 * 3, 512 * 3 + 1);
    session.setStopOnReadError(true);
    session.setDefaultAction(DefaultAction::Resume);
    copy("bad");
    EXPECT_EQ(host.messages.back(), "Break: error read block 1537");
    // The message gives 1537, which is 1536 + 1. The partial is cut back to 1536 bytes, keeping
    // the three whole blocks from before.
    EXPECT_EQ(ReadFile(partial("bad")), data.substr(0, 512 * 3));
}

TEST_F(CopyTest, UnreadableBlocksBecomeZerosAndEachRunIsReported) {
    const std::string data = RandomBytes(512 * 600, 11);
    WriteFile(src + "/z", data);
    // Bytes 1034 to 2047 touch blocks 2 and 3, and byte 153600 is in block 300.
    io.addBadRange(512 * 2 + 10, 512 * 4);    // blocks 2 and 3
    io.addBadRange(512 * 300, 512 * 300 + 1); // block 300, past a checkpoint
    copy("z");
    std::string expected = data;
    expected.replace(512 * 2, 1024, Zeros(1024));
    expected.replace(512 * 300, 512, Zeros(512));
    // What lies before the bad sector within block 2 is kept, as the disk delivered it.
    expected.replace(512 * 2, 10, data.substr(512 * 2, 10));
    EXPECT_EQ(ReadFile(dst + "/z"), expected);
    // The first bad block hands the rest to the rescue in phases, which tells what it got back.
    EXPECT_EQ(host.messages,
              (std::vector<std::string>{
                  "z...",
                  "Read error in " + src +
                      "/z between positions 513 and 65536: copying around the damaged area first",
                  "Trimming recovered 129024 bytes",
                  "Unreadable data in 1024 bytes at position 1025, written as zeros",
                  "Unreadable data in 512 bytes at position 153601, written as zeros", "File copied!"}));
}

TEST_F(CopyTest, RunsGiveTheSameResultAsOneReadAndWritePerBlock) {
    // Reference: every block read alone into zeros; a block touching a bad range keeps only what
    // precedes the bad byte. Compared for many layouts, with and without in-kernel copies.
    std::mt19937 gen(42);
    // The generator is seeded with 42, so all 40 rounds are the same on every run. Odd rounds call
    // disableCopyRange so both paths are compared.
    for (int round = 0; round < 40; ++round) {
        test::FaultyIo faulty;
        if (round % 2)
            faulty.disableCopyRange();
        test::ScriptedHost alone;
        CopySession s(alone, alone.queue, &faulty);
        const std::int32_t blockSize = kBlockSizes[gen() % kBlockSizes.size()];
        s.setBlockSize(blockSize);
        // The size may be 0, and then no bad range is added.
        const std::size_t size = gen() % (blockSize * 70);
        const std::string data = RandomBytes(size, round);
        std::string expected = data;
        for (int b = 0; b < 3 && size > 0; ++b) {
            const std::int64_t begin = gen() % size;
            const std::int64_t end = std::min<std::int64_t>(size, begin + 1 + gen() % (blockSize * 3));
            faulty.addBadRange(begin, end);
            // Each block a bad range touches is zeroed from max(block start, begin) to the block
            // end, clipped to the size. With 512-byte blocks and a range from 600 to 700, bytes
            // 600 to 1023 become zeros.
            for (std::int64_t block = begin / blockSize * blockSize; block < end; block += blockSize) {
                const std::int64_t from = std::max(block, begin);
                const std::int64_t to = std::min<std::int64_t>(block + blockSize, size);
                if (from < to)
                    expected.replace(from, to - from, Zeros(to - from));
            }
        }
        const std::string name = "p" + std::to_string(round);
        WriteFile(src + "/" + name, data);
        s.copyOneFile(src + "/" + name, dst + "/" + name, kNoEntry);
        s.commitCompleted();
        ASSERT_EQ(ReadFile(dst + "/" + name), expected) << "round " << round << " block size " << blockSize;
    }
}

TEST_F(CopyTest, WriteErrorStopsAndCutsAtTheWritePosition) {
    const std::string data = RandomBytes(512 * 300, 13);
    WriteFile(src + "/w", data);
    // The write limit is 512 * 100 + 20 = 51220 bytes. The partial is cut to 51200, the 100 whole
    // blocks before the failing write.
    io.setWriteLimit(512 * 100 + 20);
    const EntryId id = copy("w");
    EXPECT_EQ(host.messages.back(), "Error: can't write!");
    EXPECT_EQ(session.lastCopyError(), ENOSPC);
    EXPECT_TRUE(session.stopRequested());
    EXPECT_TRUE(host.entry(id).checked);
    EXPECT_EQ(ReadFile(partial("w")), data.substr(0, 512 * 100));
}

TEST_F(CopyTest, DiskFullInTheFinalPartSaysSo) {
    const std::string data = RandomBytes(512 * 4 + 100, 13);
    WriteFile(src + "/f", data);
    // The file is 2148 bytes and the limit is 2098, which falls inside the last 100-byte part
    // after four whole blocks.
    io.setWriteLimit(512 * 4 + 50);
    copy("f");
    const std::vector<std::string> tail(host.messages.end() - 2, host.messages.end());
    // A failure in the last part adds "Write Error! Disk Full!" after the general write error, and
    // the partial is cut to 2048 bytes.
    EXPECT_EQ(tail, (std::vector<std::string>{"Error: can't write!", "Write Error! Disk Full!"}));
    EXPECT_EQ(ReadFile(partial("f")), data.substr(0, 512 * 4));
}

TEST_F(CopyTest, StopAtACheckpointInterruptsAndKeepsACutPartial) {
    const std::string data = RandomBytes(512 * 5000, 17);
    WriteFile(src + "/s", data);
    host.onYield = [&](int turn) {
        if (turn == 3) // the turn before the file, then the checkpoints after block 0 and the next run
            session.requestStop();
    };
    test::QueueWatch watch;
    host.queue.addObserver(&watch);
    const EntryId id = copy("s");
    host.queue.removeObserver(&watch);
    EXPECT_EQ(host.messages.back(), "Copying has been interrupted!");
    EXPECT_TRUE(host.entry(id).checked);
    EXPECT_TRUE(inJournal("s"));
    // Runs grow on a fast disk, but always end at a checkpoint block (a multiple of 256 blocks):
    // the partial file is cut right after one, and holds exactly the source's bytes up to there.
    const std::string kept = ReadFile(partial("s"));
    ASSERT_GT(kept.size(), 512u);
    ASSERT_LT(kept.size(), data.size());
    // The partial is 512 * (256k + 1) bytes. With the size above 512, that means at least 257
    // blocks, for example 131584 = 512 * 257.
    EXPECT_EQ((kept.size() / 512 - 1) % 256, 0u) << kept.size();
    EXPECT_EQ(kept.size() % 512, 0u);
    EXPECT_TRUE(kept == data.substr(0, kept.size()));
    // Each checkpoint told the queue how far the copy was.
    std::vector<std::string> progress;
    for (const std::string& change : watch.changes)
        if (change.starts_with("progress "))
            progress.push_back(change);
    const std::string size = std::to_string(data.size());
    // Exactly two progress changes are expected: 512 bytes after block 0, and then the cut size at
    // the checkpoint where the stop was taken.
    EXPECT_EQ(progress, (std::vector<std::string>{"progress " + std::to_string(id) + " 512/" + size,
                                                  "progress " + std::to_string(id) + " " +
                                                      std::to_string(kept.size()) + "/" + size}));

    // The next copy meets the partial file and can resume it to the end.
    host.onYield = nullptr;
    host.answers = {{ConflictDecision::Resume, ApplyToAllChoice::None}};
    copy("s");
    EXPECT_EQ(ReadFile(dst + "/s"), data);
}

TEST_F(CopyTest, TargetThatCannotBeReplacedIsAFailureAndKeepsTheJournal) {
    const std::string data = RandomBytes(2 << 20, 19); // large enough to be renamed at once
    WriteFile(src + "/big", data);
    WriteFile(dst + "/big", "old");
    session.setDefaultAction(DefaultAction::Rewrite);
    // chattr +i makes the old target immutable. The test is skipped if it cannot be set, and the
    // flag is removed right after the copy so cleanup can work.
    if (std::system(("chattr +i " + dst + "/big 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "chattr is not available here";
    const EntryId id = copy("big");
    std::system(("chattr -i " + dst + "/big").c_str());
    // The refusal comes before any data is written, so no partial appears and the old target keeps
    // "old".
    EXPECT_EQ(host.messages.back(), "Can't write to " + dst + "/big") << "refused before any data moves";
    EXPECT_FALSE(Exists(partial("big")));
    EXPECT_EQ(ReadFile(dst + "/big"), "old");
    EXPECT_TRUE(inJournal("big"));
    EXPECT_FALSE(host.entry(id).checked);
    EXPECT_FALSE(host.entry(id).removed);
}

TEST_F(CopyTest, SmallFilesGetTheirNamesOnlyWhenCommitted) {
    WriteFile(src + "/small", "tiny");
    const EntryId id = host.addEntry(src + "/small");
    journal.journalAdd(src + "/small", dst + "/small");
    session.copyOneFile(src + "/small", dst + "/small", id);
    // Before commitCompleted, the only message is "small...". The entry stays in the queue, the
    // partial keeps its name, and the journal still holds the file.
    EXPECT_EQ(host.messages, (std::vector<std::string>{"small..."})) << "not copied before it has its name";
    EXPECT_FALSE(host.entry(id).removed);
    EXPECT_TRUE(Exists(partial("small"))) << "the rename waits for the group's sync";
    EXPECT_TRUE(inJournal("small")) << "the journal never runs ahead of the data";
    session.commitCompleted();
    EXPECT_EQ(ReadFile(dst + "/small"), "tiny");
    EXPECT_EQ(host.messages.back(), "File copied!");
    EXPECT_TRUE(host.entry(id).removed);
    EXPECT_FALSE(inJournal("small"));
}

TEST_F(CopyTest, ResumeBeyond4GiBUses64BitPositions) {
    const std::int64_t size = (4LL << 30) + 5000;
    const std::string tail = RandomBytes(3000, 23);
    {
        const int fd = ::open((src + "/huge").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // The source is a sparse file of 4 GiB + 5000 bytes, zeros except for the last 3000 bytes.
        // The partial is 4 GiB + 1000 zero bytes and matches the source's zeros.
        ASSERT_EQ(::ftruncate(fd, size), 0); // sparse: zeros up to the tail
        ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), size - 3000), 3000);
        ::close(fd);
        const int pfd = ::open(partial("huge").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_EQ(::ftruncate(pfd, (4LL << 30) + 1000), 0);
        ::close(pfd);
        test::MarkAsCopyOf(partial("huge"), src + "/huge");
    }
    session.setDefaultAction(DefaultAction::Resume);
    copy("huge");
    EXPECT_EQ(host.messages.back(), "File copied!");
    ASSERT_EQ(FileSize(dst + "/huge"), size);
    const int fd = ::open((dst + "/huge").c_str(), O_RDONLY);
    std::string back(3000, '\0');
    // Reading the tail at size - 3000 through a 64-bit offset checks that the resume went past
    // 2^32 without wrapping.
    ASSERT_EQ(::pread(fd, back.data(), 3000, size - 3000), 3000);
    ::close(fd);
    EXPECT_EQ(back, tail);
}

TEST_F(CopyTest, CopyBeyond4GiBIsWhole) {
    // The copy writes the whole 4 GiB (the file system makes no holes of it): only with room to spare.
    const std::int64_t size = (4LL << 30) + 12345;
    struct statvfs fs {};
    // The test is skipped unless the target file system has at least three times the size free.
    if (::statvfs(dst.c_str(), &fs) != 0 || std::int64_t(fs.f_bavail) * std::int64_t(fs.f_frsize) < 3 * size)
        GTEST_SKIP() << "not enough free disk space for a 4 GiB copy";
    const std::string tail = RandomBytes(345, 37);
    {
        const int fd = ::open((src + "/huge").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), size - 345), 345);
        ::close(fd);
    }
    // The block size is 32768 bytes; the source and target are unlinked so the 4 GiB files do not
    // stay on disk.
    session.setBlockSize(32768);
    copy("huge");
    ::unlink((src + "/huge").c_str());
    EXPECT_EQ(host.messages.back(), "File copied!");
    ASSERT_EQ(FileSize(dst + "/huge"), size);
    const int fd = ::open((dst + "/huge").c_str(), O_RDONLY);
    std::string back(345, '\0');
    ASSERT_EQ(::pread(fd, back.data(), 345, size - 345), 345);
    ::close(fd);
    ::unlink((dst + "/huge").c_str());
    EXPECT_EQ(back, tail);
}

TEST_F(CopyTest, ProgressCountsAndTheTickShowsTheSpeed) {
    const std::string data = RandomBytes(4620, 29);
    WriteFile(src + "/p", data);
    // Whenever bytes have been done, progressTick must report the same count, the 4620-byte file
    // size, and a status line containing "p... [".
    host.onYield = [&](int) {
        if (session.progress().BytesDone.load() > 0) {
            const auto tick = session.progressTick(".");
            EXPECT_EQ(tick.fileDone, session.progress().BytesDone.load());
            EXPECT_EQ(tick.fileSize, 4620);
            EXPECT_NE(tick.statusLine.find("p... ["), std::string::npos) << tick.statusLine;
        }
    };
    copy("p");
}

TEST_F(CopyTest, SpeedLimitMovesNoMoreThanTheBudgetPerWindow) {
    // 64 blocks at 4 blocks per window need at least 16 windows: the copy must wait for the ticks.
    const std::string data = RandomBytes(512 * 64, 31);
    WriteFile(src + "/l", data);
    // The budget is 4 blocks per window, so the 64 blocks need 16 windows. The ticker thread opens
    // a new window every 2 ms.
    session.speedBudget().setBudget(4 * 512);
    std::atomic<int> windows{0};
    std::atomic<bool> done{false};
    std::thread ticker([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            session.progressTick(".");
            ++windows;
        }
    });
    copy("l");
    done = true;
    ticker.join();
    EXPECT_EQ(ReadFile(dst + "/l"), data);
    // At least 15 ticks must have passed, because the first window is already open before the
    // ticker runs.
    EXPECT_GE(windows.load(), 64 / 4 - 1); // the first window is open before any tick
}

TEST_F(CopyTest, ARescueOfADamagedSourceHoldsTheSpeedLimitToo) {
    // 2 MiB at 64 KiB per window need some 30 windows; unlimited, the rescue is over within a few.
    const std::string data = RandomBytes(2 << 20, 33);
    WriteFile(src + "/d", data);
    io.addBadRange(4096, 4097);
    // At 64 KiB per window, 2 MiB needs about 32 windows. Requiring 25 ticks shows the rescue of
    // the bad byte at 4096 is throttled as well.
    session.speedBudget().setBudget(64 << 10);
    std::atomic<int> windows{0};
    std::atomic<bool> done{false};
    std::thread ticker([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            session.progressTick(".");
            ++windows;
        }
    });
    copy("d");
    done = true;
    ticker.join();
    std::string expected = data;
    // The 512 bytes from 4096 to 4607 are zeros, the block holding the bad byte.
    expected.replace(4096, 512, Zeros(512));
    EXPECT_TRUE(ReadFile(dst + "/d") == expected);
    EXPECT_GE(windows.load(), 25);
}

// Every way a copy ends comes back as a typed outcome, and the queue's entry keeps it.
TEST_F(CopyTest, EachEndOfACopyComesBackAsItsOutcome) {
    struct Case {
        const char* what;
        std::function<void()> arrange; // before the copy of src/f into dst/f
        CopyEnd end;
        CopyFailure why;
        int error;
        // checkedAfter is expected only for outcomes whose entry stays in the queue.
        bool checkedAfter; ///< still pending
    };
    const std::string data = RandomBytes(8 * 512, 77);
    const Case cases[] = {
        {"small file", [] {}, CopyEnd::Committing, CopyFailure::None, 0, false},
        {"damaged, finished alone", [&] { io.addBadRange(1000, 1001); }, CopyEnd::Copied, CopyFailure::None,
         0, false},
        {"answered Skip",
         [&] {
             WriteFile(dst + "/f", "old");
             host.answers = {{ConflictDecision::Skip, ApplyToAllChoice::None}};
         },
         CopyEnd::Skipped, CopyFailure::Answered, 0, false},
        {"stopped", [&] { host.onYield = [&](int) { session.requestStop(); }; }, CopyEnd::Stopped,
         CopyFailure::None, 0, true},
        {"unreadable, stop on read error",
         [&] {
             io.addBadRange(1000, 1001);
             session.setStopOnReadError(true);
         },
         CopyEnd::Failed, CopyFailure::ReadError, EIO, true},
    };
    // Each round removes the target, the .vx partial and the .vxmap file, then resets the stop,
    // the read-error setting, the yield hook and the bad ranges before the case's own setup runs.
    for (const Case& c : cases) {
        ::unlink((dst + "/f").c_str());
        ::unlink((dst + "/f.vx").c_str());
        ::unlink((dst + "/f.vxmap").c_str());
        WriteFile(src + "/f", data);
        session.clearStop();
        session.setStopOnReadError(false);
        host.onYield = nullptr;
        io.clearBadRanges();
        c.arrange();
        const std::string source = src + "/f";
        const EntryId id = host.addEntry(source);
        // The outcome is taken from copyOneFile itself. A small file therefore ends as Committing,
        // because its rename comes later in commitCompleted.
        const FileOutcome outcome = session.copyOneFile(source, dst + "/f", id);
        session.commitCompleted();
        EXPECT_EQ(outcome.end, c.end) << c.what;
        EXPECT_EQ(outcome.why, c.why) << c.what;
        EXPECT_EQ(outcome.error, c.error) << c.what;
        if (c.end == CopyEnd::Copied) {
            EXPECT_EQ(outcome.zeroFilled, 512) << c.what;
        }
        const auto entry = host.queue.entry(id);
        // Copied and Committing entries leave the queue. The other outcomes keep their entry with
        // its checked state and the reason in lastOutcome.
        if (c.end == CopyEnd::Copied || c.end == CopyEnd::Committing) {
            EXPECT_FALSE(entry.has_value()) << c.what << ": a copied file leaves the queue";
            continue;
        }
        ASSERT_TRUE(entry.has_value()) << c.what;
        EXPECT_EQ(entry->checked, c.checkedAfter) << c.what;
        ASSERT_TRUE(entry->lastOutcome.has_value()) << c.what;
        EXPECT_EQ(entry->lastOutcome->why, c.why) << c.what;
    }
}
