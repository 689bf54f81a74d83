/*
 * Exercises CopyBatch and RunBatch end to end, through a scripted host, a journal and
 * fault-injecting I/O. Each test checks which list entries are removed, which stay checked and
 * which are left alone, along with the host's messages and what the journal still holds. The
 * fixture builds a fresh batch on each run() call. Tests steer a batch from inside through
 * host.onYield or a queue observer, to request a stop or remove an entry. The speed-limit test
 * runs the batch on its own thread and opens budget windows by hand.
 */
#include "engine/copy/copybatch.h"
#include "engine/copy/copysession.h"
#include "engine/io/paths.h"
#include "engine/journal/journal.h"
#include "tests/engine/faultyio.h"
#include "tests/engine/queuewatch.h"
#include "tests/engine/scriptedhost.h"
#include "tests/support/tempdir.h"

#include <atomic>
#include <chrono>
#include <sys/stat.h>
#include <thread>

#include <gtest/gtest.h>

using namespace vxn;
using test::ReadFile;
using test::WriteFile;

namespace {

class BatchTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    std::string src = dir.file("src");
    std::string dst = dir.file("out/deeper");
    Journal journal{dir.file("transact.vxn")};
    test::QueueWatch aDone; // outlives the host's queue, which may still tell it
    test::ScriptedHost host{&journal};
    test::FaultyIo io;
    // Members are built in declaration order, so the session is constructed after the host, its
    // queue and the I/O it is given.
    CopySession session{host, host.queue, &io};
    // Counts calls of the setup callback that run() passes to CopyBatch.
    int setUps = 0;

    void SetUp() override { ::mkdir(src.c_str(), 0755); }

    // The source is recorded in the journal before it becomes a host entry, matching how a batch
    // finds it; entries are checked unless stated otherwise.
    EntryId add(const std::string& name, const std::string& content, bool checked = true) {
        WriteFile(src + "/" + name, content);
        journal.journalAddSources({src + "/" + name});
        return host.addEntry(src + "/" + name, checked);
    }
    // The target is a nested folder, so it is created first. Each call builds a new CopyBatch, so
    // per-batch state such as an apply-to-all answer starts fresh. The result is false when no
    // entry is checked.
    bool run() {
        CreateTargetFolders(dst);
        CopyBatch batch(session, dst, [this] { ++setUps; });
        return RunBatch(batch, session);
    }
};

} // namespace

TEST_F(BatchTest, CopiesEveryCheckedEntryAndLeavesUncheckedOnes) {
    const EntryId a = add("a", "aaa");
    const EntryId b = add("b", "bbb", false);
    const EntryId c = add("c", "ccc");
    EXPECT_TRUE(run());
    EXPECT_EQ(setUps, 1);
    EXPECT_TRUE(host.entry(a).removed);
    EXPECT_FALSE(host.entry(b).removed);
    EXPECT_TRUE(host.entry(c).removed);
    EXPECT_EQ(ReadFile(dst + "/c"), "ccc");
    // Copied entries leave the journal, so only the unchecked b remains.
    const auto left = journal.journalLoad().entries;
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].source, src + "/b");
}

TEST_F(BatchTest, NoCheckedEntryNeverStartsAndKeepsTheReport) {
    add("a", "x", false);
    // A batch that never starts must not clear the previous batch's report.
    session.report().addReportLine("from the last batch");
    EXPECT_FALSE(run());
    EXPECT_EQ(setUps, 0);
    EXPECT_NE(session.report().text().find("from the last batch"), std::string::npos);
}

TEST_F(BatchTest, AnEntryEndingInASlashIsUncheckedSilentlyAndKeepsItsJournalEntry) {
    journal.journalAddSources({src + "/"});
    const EntryId folder = host.addEntry(src + "/");
    const EntryId a = add("a", "x");
    run();
    EXPECT_FALSE(host.entry(folder).checked);
    EXPECT_TRUE(host.entry(a).removed);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"a...", "File copied!",
                                                       "Done: 1 copied, 0 skipped, 0 failed, 0 pending"}));
    // The remaining journal entry is the folder's, since a was copied and dropped.
    EXPECT_EQ(journal.journalLoad().entries.size(), 1u);
}

TEST_F(BatchTest, TwoSourcesWithOneNameMeetAsAConflict) {
    ::mkdir((src + "/other").c_str(), 0755);
    add("same", "first");
    add("other/same", "second");
    // With Skip as the default, the second source that maps to dst/same does not replace the
    // first.
    session.setDefaultAction(DefaultAction::Skip);
    run();
    EXPECT_EQ(ReadFile(dst + "/same"), "first");
    ASSERT_GE(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[host.messages.size() - 2], dst + "/same exists!");
}

TEST_F(BatchTest, AFailedBlockEndsTheScanWithTheEntryChecked) {
    const EntryId a = add("a", std::string(2048, 'a'));
    const EntryId b = add("b", "b");
    // Writes stop after 1000 bytes, which is less than a's 2048, so a's copy fails; the test
    // expects ENOSPC.
    io.setWriteLimit(1000);
    run();
    EXPECT_TRUE(host.entry(a).checked);
    EXPECT_FALSE(host.entry(b).removed) << "the scan stopped before b";
    EXPECT_EQ(session.lastCopyError(), ENOSPC) << "the batch keeps the disk-full code for its caller";
}

TEST_F(BatchTest, StopEndsTheScanAfterTheCurrentFile) {
    // At 307200 bytes, a's copy yields several times, so a stop at turn 2 lands inside a.
    const EntryId a = add("a", std::string(512 * 600, 'a'));
    const EntryId b = add("b", "b");
    host.onYield = [&](int turn) {
        if (turn == 2)
            session.requestStop();
    };
    run();
    ASSERT_GE(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[host.messages.size() - 2], "Copying has been interrupted!");
    EXPECT_EQ(host.messages.back(), "Done: 0 copied, 0 skipped, 0 failed, 2 pending");
    EXPECT_TRUE(host.entry(a).checked);
    EXPECT_FALSE(host.entry(b).removed);
}

TEST_F(BatchTest, AStopBetweenTwoFilesIsNotLost) {
    const EntryId a = add("a", "a");
    const EntryId b = add("b", "b");
    host.queue.addObserver(&aDone);
    aDone.onChange = [&] {
        // a is done (its commit comes at the batch's end), b not begun: a signal arriving now must
        // still end the batch.
        const auto entry = host.queue.entry(a);
        if (entry && !entry->checked && !entry->copying)
            session.requestStop();
    };
    run();
    EXPECT_TRUE(host.entry(a).removed);
    EXPECT_TRUE(host.entry(b).checked);
    EXPECT_FALSE(test::Exists(dst + "/b"));
    EXPECT_TRUE(session.stopRequested()) << "the caller learns that the batch was stopped";

    // Clearing the callback lets the second batch run without any new stop request.
    aDone.onChange = nullptr;
    run();
    EXPECT_TRUE(host.entry(b).removed) << "the next batch is not stopped by the last one's request";
}

TEST_F(BatchTest, EntriesRemovedDuringTheBatchAreNeverTouched) {
    add("a", "a");
    const EntryId b = add("b", "b");
    const EntryId c = add("c", "c");
    // The user deletes b while a is copied.
    host.onYield = [&](int) { host.removeEntry(b); };
    run();
    EXPECT_FALSE(test::Exists(dst + "/b"));
    EXPECT_TRUE(host.entry(c).removed);
}

TEST_F(BatchTest, AnAnswerForAllLastsOneBatch) {
    add("a", "new");
    CreateTargetFolders(dst);
    WriteFile(dst + "/a", "old");
    // Only one answer is scripted; the second batch's question is recorded as a new one.
    host.answers = {{ConflictDecision::Skip, ApplyToAllChoice::SkipAll}};
    run();
    EXPECT_EQ(session.applyToAllChoice(), ApplyToAllChoice::SkipAll);
    EXPECT_EQ(host.questions.size(), 1u);
    add("a2", "x");
    WriteFile(dst + "/a2", "old");
    run();
    EXPECT_EQ(host.questions.size(), 2u) << "a new batch asks again";
}

TEST_F(BatchTest, JournalTargetsAreOnDiskWhenTheBatchEnds) {
    add("a", std::string(512 * 10, 'a'));
    // A 5120-byte file with a 512-byte write limit leaves the copy unfinished, so its journal
    // entry stays.
    io.setWriteLimit(512);
    run();
    // Reading through a separate Journal object checks what is on disk, not what the fixture's
    // object holds.
    const auto entries = Journal(dir.file("transact.vxn")).journalLoad().entries;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].target, dst + "/a");
}

TEST_F(BatchTest, ASpeedLimitHoldsAcrossSmallFiles) {
    // 16 KiB a window, and files of 8 KiB: two files fill a window. Windows open only when the test
    // opens them, as the 500 ms tick would.
    for (const char* name : {"a", "b", "c", "d"})
        add(name, std::string(8192, name[0]));
    // A 16384-byte window holds exactly two 8192-byte files.
    session.speedBudget().setBudget(16384);
    std::atomic<bool> finished{false};
    std::thread copier([&] {
        run();
        finished = true;
    });
    const auto waitFor = [](auto done, int ms) {
        for (int waited = 0; !done() && waited < ms; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    };
    EXPECT_TRUE(waitFor([&] { return session.speedBudget().windowFull(); }, 10000));
    // Held at the full window: the batch does not go on by itself.
    EXPECT_FALSE(waitFor([&] { return finished.load(); }, 300));
    int copied = 0;
    for (const char* name : {"a", "b", "c", "d"})
        copied += test::Exists(dst + "/" + name + ".vx") || test::Exists(dst + "/" + name);
    // Partial ".vx" files count as started, so at most three of the four files can have begun
    // while the window is full.
    EXPECT_LE(copied, 3);
    EXPECT_TRUE(waitFor(
        [&] {
            // Each 5 ms poll opens a new window, standing in for the tick, until the copier thread
            // finishes.
            session.speedBudget().openWindow();
            return finished.load();
        },
        20000));
    copier.join();
    for (const char* name : {"a", "b", "c", "d"})
        EXPECT_EQ(ReadFile(dst + "/" + name), std::string(8192, name[0])) << name;
}

TEST_F(BatchTest, TheTickCountsWhatEveryFileMovedSinceTheLastTick) {
    // Ten small files between two ticks: the speed and the time left see all of their bytes, the
    // last part of each (less than a block) included.
    for (int i = 0; i < 10; ++i)
        add("f" + std::to_string(i), std::string(4096 + 7, char('a' + i)));
    session.setBlockSize(512);
    run();
    // Each file is 4103 bytes, which is 8 blocks of 512 plus 7 bytes. The expected 41030 bytes
    // therefore includes every 7-byte tail.
    EXPECT_EQ(session.progress().TickBytes.load(), 10 * (4096 + 7));
    const auto tick = session.progressTick(".");
    // A tick hands out the bytes counted since the last tick and resets the count to zero.
    EXPECT_EQ(session.progress().TickBytes.load(), 0);
    EXPECT_FALSE(tick.speed.empty());
}
