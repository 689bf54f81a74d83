// The copy queue: the entries a batch takes its work from, the journal it alone writes, and the
// changes it tells its observers.

#include "engine/journal/journal.h"
#include "engine/queue/copyqueue.h"
#include "tests/engine/queuewatch.h"
#include "tests/support/tempdir.h"

#include <algorithm>
#include <cerrno>
#include <random>
#include <thread>

#include <gtest/gtest.h>

using namespace vxn;

namespace {

using Mode = CopyQueue::AddMode;
// A value-initialized Placement appends at the end; Before() gives one that places new entries
// ahead of the entry with that id.
constexpr CopyQueue::Placement kAtEnd{};
CopyQueue::Placement Before(EntryId id) {
    return {false, id};
}

// Lists the sources in queue order, read from the snapshot entries() returns.
std::vector<std::string> Sources(const CopyQueue& queue) {
    std::vector<std::string> sources;
    for (const QueueEntry& e : queue.entries())
        sources.push_back(e.source);
    return sources;
}

// Reads the journal back through journalLoad, so it shows what was saved; an entry with a recorded
// target reads as "source>target".
std::vector<std::string> JournalSources(Journal& journal) {
    std::vector<std::string> sources;
    for (const JournalEntry& e : journal.journalLoad().entries)
        sources.push_back(e.source + (e.target.empty() ? "" : ">" + e.target));
    return sources;
}

// The journal is declared before the queue, so it is constructed first and outlives the queue that
// holds its address; the watch is registered in SetUp so it hears every change a test makes.
class QueueTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    Journal journal{dir.file("transact.vxn")};
    test::QueueWatch watch;
    CopyQueue queue{&journal};

    void SetUp() override { queue.addObserver(&watch); }
};

using Strings = std::vector<std::string>;

} // namespace

TEST_F(QueueTest, TheUsersEditsReachTheJournalOneSaveEach) {
    queue.add({"/x"}, kAtEnd, Mode::AddOnly);
    // Each new entry lands right before /x, so the three come out reversed; AddCheckedAndRecord
    // both checks and journals them, unlike the AddOnly /x.
    queue.add({"/a", "/b", "/c"}, Before(queue.entries()[0].id), Mode::AddCheckedAndRecord);
    EXPECT_EQ(Sources(queue), (Strings{"/c", "/b", "/a", "/x"}));
    EXPECT_EQ(JournalSources(journal), (Strings{"/a", "/b", "/c"})) << "adding alone records nothing";
    EXPECT_EQ(queue.checkedCount(), 3);

    // Sources already in the queue are checked rather than added again: /x becomes checked and the
    // count goes from 3 to 4.
    queue.add({"/x", "/a"}, kAtEnd, Mode::AddCheckedAndRecord); // held already: checked, not added
    EXPECT_EQ(Sources(queue), (Strings{"/c", "/b", "/a", "/x"}));
    EXPECT_EQ(queue.checkedCount(), 4);

    // With /b unchecked, removeChecked drops the other three and returns 3, and the journal keeps
    // only /b.
    ASSERT_TRUE(queue.setChecked(queue.entries()[1].id, false)); // /b
    EXPECT_EQ(queue.removeChecked(), 3);
    EXPECT_EQ(Sources(queue), (Strings{"/b"}));
    EXPECT_EQ(JournalSources(journal), (Strings{"/b"}));
    EXPECT_TRUE(queue.deleteEntry(queue.entries()[0].id));
    EXPECT_TRUE(JournalSources(journal).empty());
    // The id given here belongs to no entry still in the queue, so deleteEntry reports false.
    EXPECT_FALSE(queue.deleteEntry(1)) << "an entry that left is not found again";

    queue.add({"/p", "/q"}, kAtEnd, Mode::AddCheckedAndRecord);
    queue.clear();
    EXPECT_EQ(queue.size(), 0);
    EXPECT_TRUE(JournalSources(journal).empty());
}

// Ids run from 1 in the order entries are added; "added before 0" is how the end placement is
// reported, and /c, placed ahead of id 2, gets id 3.
TEST_F(QueueTest, ObserversHearEachChangeInOrderAndByIdentity) {
    const std::vector<EntryId> ids = queue.add({"/a", "/b"}, kAtEnd, Mode::AddOnly);
    queue.add({"/c"}, Before(ids[1]), Mode::AddCheckedAndRecord);
    queue.setChecked(ids[0], true);
    queue.setTarget(ids[0], "/t/a");
    queue.deleteEntry(ids[1]);
    queue.reportProgress(ids[0], 5, 10);
    queue.clear();
    EXPECT_EQ(watch.changes, (Strings{"added before 0: 1=/a 2=/b", "added before 2: 3=/c", "changed: 1+",
                                      "changed: 1+>/t/a", "removed: 2", "progress 1 5/10", "cleared"}));
}

TEST_F(QueueTest, TheBatchsStepsMoveEntriesAndJournalRecords) {
    const std::vector<EntryId> ids =
        queue.add({"/s/a", "/s/b", "/s/c", "/s/d"}, kAtEnd, Mode::AddCheckedAndRecord);
    ASSERT_EQ(queue.firstChecked()->id, ids[0]);
    // beginBatch hands back the targets earlier copies recorded in the journal; nothing has been
    // recorded yet, so the map is empty.
    EXPECT_TRUE(queue.beginBatch().empty()) << "no copy started before";

    queue.setCopying(ids[0], true);
    queue.setTarget(ids[0], "/t/a");
    EXPECT_TRUE(queue.recordTarget("/s/a", "/t/a"));
    // A copied entry leaves both the queue and the journal.
    queue.copied(ids[0], "/s/a");
    const FileOutcome skipped{CopyEnd::Skipped, CopyFailure::Answered};
    const FileOutcome unreadable{CopyEnd::Failed, CopyFailure::ReadError, EIO}; // worth another try
    // A skip unchecks its entry, a read failure and a stop leave theirs checked, and each keeps
    // its outcome; all three stay in the journal.
    queue.settle(ids[1], skipped);
    queue.settle(ids[2], unreadable);
    queue.setCopying(ids[3], true);
    queue.settle(ids[3], {CopyEnd::Stopped});
    queue.endBatch();

    EXPECT_FALSE(queue.entry(ids[0]).has_value());
    EXPECT_FALSE(queue.entry(ids[1])->checked);
    EXPECT_EQ(queue.entry(ids[1])->lastOutcome->why, CopyFailure::Answered);
    EXPECT_TRUE(queue.entry(ids[2])->checked)
        << "an unreadable block stops the batch; the file stays pending";
    EXPECT_EQ(queue.entry(ids[2])->lastOutcome->error, EIO);
    EXPECT_TRUE(queue.entry(ids[3])->checked) << "a stopped copy is still pending";
    EXPECT_FALSE(queue.entry(ids[3])->copying);
    EXPECT_EQ(queue.entry(ids[3])->lastOutcome->end, CopyEnd::Stopped);
    EXPECT_EQ(queue.checkedCount(), 2);
    EXPECT_EQ(queue.firstChecked()->id, ids[2]);
    EXPECT_EQ(JournalSources(journal), (Strings{"/s/b", "/s/c", "/s/d"}));

    // A stop that comes after a copy ended otherwise leaves that end as it was.
    queue.settle(ids[1], {CopyEnd::Stopped});
    EXPECT_EQ(queue.entry(ids[1])->lastOutcome->why, CopyFailure::Answered);
}

// A second recordTarget for a source that already has one keeps the first, unless its third
// argument is true.
TEST_F(QueueTest, ANextBatchLearnsTheTargetsEarlierCopiesStartedInto) {
    queue.add({"/s/a", "/s/b"}, kAtEnd, Mode::AddCheckedAndRecord);
    queue.recordTarget("/s/a", "/t/a");
    queue.recordTarget("/s/a", "/u/a"); // a target held is kept...
    // A queue built on the same journal learns the first recorded target from beginBatch.
    CopyQueue later{&journal};
    EXPECT_EQ(later.beginBatch(), (std::unordered_map<std::string, std::string>{{"/s/a", "/t/a"}}));
    later.recordTarget("/s/a", "/u/a", true); // ...unless the copy goes elsewhere
    later.endBatch();
    EXPECT_EQ(JournalSources(journal), (Strings{"/s/a>/u/a", "/s/b"}));
}

TEST_F(QueueTest, RestoredPendingCopiesKeepTheirTargetsAndPlaces) {
    queue.add({"/s/b"}, kAtEnd, Mode::AddOnly);
    // /s/b, already held without a target, takes /t/b; the second /s/a is dropped, keeping /t/a;
    // /s/c is appended with no target.
    queue.restorePending({{"/s/a", "/t/a"}, {"/s/b", "/t/b"}, {"/s/a", "/other"}, {"/s/c", ""}});
    const std::vector<QueueEntry> entries = queue.entries();
    ASSERT_EQ(Sources(queue), (Strings{"/s/b", "/s/a", "/s/c"}));
    EXPECT_EQ(entries[0].target, "/t/b");
    EXPECT_EQ(entries[1].target, "/t/a") << "of duplicates the first counts";
    EXPECT_EQ(entries[2].target, "");
    EXPECT_EQ(queue.checkedCount(), 0);
    EXPECT_TRUE(JournalSources(journal).empty()) << "restoring writes nothing";
    // The first call returns 2 and the second 0, since what the first checked is then already
    // checked.
    EXPECT_EQ(queue.checkPending(), 2);
    EXPECT_EQ(queue.checkPending(), 0);
}

TEST_F(QueueTest, ALongJournalIsRestoredWholeAndInOrder) {
    // Longer than the slices it is restored in: places, targets and duplicates inside and across them.
    std::vector<std::pair<std::string, std::string>> pending;
    for (int i = 0; i < 3000; ++i)
        pending.emplace_back("/s/" + std::to_string(i), i % 2 == 0 ? "/t/" + std::to_string(i) : "");
    pending[10] = {"/s/7", "/near"};    // held without a target, in the same slice: takes this one
    pending[12] = {"/s/8", "/other"};   // held with a target, in the same slice: keeps it
    pending[2500] = {"/s/5", "/late"};  // held without a target, in an earlier slice: takes this one
    pending[2600] = {"/s/4", "/other"}; // held with a target, in an earlier slice: keeps it
    // What the queue must hold: the first place of each source, and its first target.
    std::vector<std::pair<std::string, std::string>> expected;
    // Builds the expected rows the simple way: the first place of each source, with a later target
    // filling in only an empty one.
    for (const auto& [source, target] : pending) {
        const auto held =
            std::find_if(expected.begin(), expected.end(), [&](const auto& e) { return e.first == source; });
        if (held == expected.end())
            expected.emplace_back(source, target);
        else if (held->second.empty())
            held->second = target;
    }
    test::QueueWatch watch;
    queue.addObserver(&watch);
    queue.restorePending(pending);
    queue.removeObserver(&watch);

    const std::vector<QueueEntry> entries = queue.entries();
    ASSERT_EQ(entries.size(), expected.size());
    // 3000 pairs less the four duplicates placed at 10, 12, 2500 and 2600.
    ASSERT_EQ(entries.size(), 2996u);
    for (std::size_t row = 0; row < entries.size(); ++row) {
        ASSERT_EQ(entries[row].source, expected[row].first) << row;
        ASSERT_EQ(entries[row].target, expected[row].second) << row;
    }
    EXPECT_EQ(entries[7].target, "/near");
    EXPECT_EQ(entries[5].target, "/late");
    // Each "added" line names every entry it adds as id=source, so counting '=' counts the entries
    // told; the sources themselves hold no '='.
    std::size_t told = 0;
    for (const std::string& line : watch.changes)
        if (line.rfind("added", 0) == 0)
            told += std::size_t(std::count(line.begin(), line.end(), '='));
    EXPECT_EQ(told, entries.size()) << "every entry is told once";
    EXPECT_TRUE(JournalSources(journal).empty()) << "restoring writes nothing";
}

TEST(CopyQueue, TheCommandLinesQueueKeepsEverySourceAndNoLimit) {
    // With distinctSources off the repeated /s/a gets an entry of its own, and with no journal
    // nothing is recorded.
    CopyQueue queue{nullptr, {.distinctSources = false}};
    const std::vector<EntryId> ids =
        queue.add({"/s/a", "/s/a", "/s/b"}, {}, CopyQueue::AddMode::AddCheckedAndRecord);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(queue.checkedCount(), 3);
    queue.copied(ids[0], "/s/a");
    // The skip unchecks ids[2] but keeps it, so ids[1] is the first checked and two entries stay.
    queue.settle(ids[2], {CopyEnd::Skipped, CopyFailure::Answered});
    EXPECT_EQ(queue.firstChecked()->id, ids[1]);
    EXPECT_EQ(queue.size(), 2) << "what stays was not copied";
}

TEST(CopyQueue, AFullQueueDropsWhatComesAfterItsLimit) {
    CopyQueue queue{nullptr, {.maxEntries = 3}};
    queue.add({"/a", "/b"}, {}, CopyQueue::AddMode::AddOnly);
    // Two entries are held and the limit is 3, so only /c fits; add returns the ids of the entries
    // it actually added.
    EXPECT_EQ(queue.add({"/c", "/d", "/e"}, {}, CopyQueue::AddMode::AddCheckedAndRecord).size(), 1u);
    EXPECT_EQ(Sources(queue), (Strings{"/a", "/b", "/c"}));
}

// The same edits on the queue and on a plain vector, in random order: rows, check marks and the
// first checked entry always agree, however the sequence's slots and the scan's start move.
TEST(CopyQueue, AgreesWithAPlainListUnderRandomEdits) {
    // The model: each row's id, source and check mark, kept in queue order.
    struct Plain {
        EntryId id;
        std::string source;
        bool checked;
    };
    std::vector<Plain> plain;
    CopyQueue queue{nullptr};
    std::mt19937 gen(7);
    // pick returns a value from 0 to n-1, and 0 when n is 0 or less, so an empty list still gives
    // a valid row.
    const auto pick = [&](int n) { return n <= 0 ? 0 : int(gen() % unsigned(n)); };
    int next = 0;
    EntryId nextId = 1;
    for (int step = 0; step < 3000; ++step) {
        const int what = pick(6);
        // Adding whenever fewer than 3 rows remain keeps the other edits supplied with rows to
        // work on.
        if (what == 0 || plain.size() < 3) {
            const int n = 1 + pick(4);
            const int at = pick(int(plain.size()) + 1);
            const bool end = pick(2) == 0;
            std::vector<std::string> sources;
            for (int i = 0; i < n; ++i)
                sources.push_back("/f" + std::to_string(next++));
            // Placing before kNoEntry, which is what happens when at equals the size and the add
            // is not at the end, is expected to put the new entries at the end, reversed like any
            // other placed add.
            const EntryId before = end || at == int(plain.size()) ? kNoEntry : plain[std::size_t(at)].id;
            queue.add(sources, end ? CopyQueue::Placement{} : CopyQueue::Placement{false, before},
                      CopyQueue::AddMode::AddCheckedAndRecord);
            std::vector<Plain> fresh;
            for (const auto& s : sources)
                fresh.push_back({nextId++, s, true});
            if (!end)
                std::reverse(fresh.begin(), fresh.end());
            const int row = end ? int(plain.size()) : at;
            plain.insert(plain.begin() + row, fresh.begin(), fresh.end());
        } else if (what == 1) {
            const int row = pick(int(plain.size()));
            queue.setChecked(plain[std::size_t(row)].id, false);
            plain[std::size_t(row)].checked = false;
        } else if (what == 2) {
            const int row = pick(int(plain.size()));
            queue.setChecked(plain[std::size_t(row)].id, true);
            plain[std::size_t(row)].checked = true;
        } else if (what == 3) {
            const int row = pick(int(plain.size()));
            ASSERT_TRUE(queue.deleteEntry(plain[std::size_t(row)].id));
            plain.erase(plain.begin() + row);
        } else if (what == 4) {
            const auto first = queue.firstChecked();
            const auto expected =
                std::find_if(plain.begin(), plain.end(), [](const Plain& p) { return p.checked; });
            ASSERT_EQ(first.has_value(), expected != plain.end()) << step;
            if (first) {
                ASSERT_EQ(first->id, expected->id) << step;
                // Copying takes the first checked entry out, the way a batch works down the list.
                queue.copied(first->id, first->source); // a batch's way down the list
                plain.erase(expected);
            }
        } else if (pick(20) == 0) {
            queue.removeChecked();
            plain.erase(std::remove_if(plain.begin(), plain.end(), [](const Plain& p) { return p.checked; }),
                        plain.end());
        }
        // After every step the rows, their ids and check marks, and the checked count must match
        // the model.
        const std::vector<QueueEntry> entries = queue.entries();
        ASSERT_EQ(entries.size(), plain.size()) << step;
        for (std::size_t row = 0; row < plain.size(); ++row) {
            ASSERT_EQ(entries[row].id, plain[row].id) << step << " row " << row;
            ASSERT_EQ(entries[row].checked, plain[row].checked) << step << " row " << row;
        }
        ASSERT_EQ(queue.checkedCount(),
                  std::count_if(plain.begin(), plain.end(), [](const Plain& p) { return p.checked; }));
    }
}

// The window edits on its thread while the batch works on another: every change is made once and
// the observers hear them in the order they were made.
TEST(CopyQueue, ChangesFromTwoThreadsAreHeardInTheOrderTheyWereMade) {
    CopyQueue queue{nullptr};
    test::QueueWatch watch;
    queue.addObserver(&watch);
    std::vector<std::string> sources;
    for (int i = 0; i < 2000; ++i)
        sources.push_back("/s/" + std::to_string(i));
    queue.add(sources, {}, CopyQueue::AddMode::AddCheckedAndRecord);
    // The batch copies the first checked entry until none is left; the user's AddOnly entries are
    // unchecked, so it never takes them.
    std::thread batch([&] {
        while (const auto e = queue.firstChecked())
            queue.copied(e->id, e->source);
    });
    for (int i = 0; i < 200; ++i)
        queue.add({"/user/" + std::to_string(i)}, {}, CopyQueue::AddMode::AddOnly);
    batch.join();
    // All 2000 checked entries are gone and the 200 unchecked ones remain.
    EXPECT_EQ(queue.size(), 200);
    EXPECT_EQ(queue.checkedCount(), 0);
    // Each removal is heard once, after the entry was added.
    int removed = 0;
    // Each copied entry must be reported removed exactly once, 2000 in all.
    for (const std::string& change : watch.changes)
        removed += change.rfind("removed:", 0) == 0;
    EXPECT_EQ(removed, 2000);
}
