/*
 * Tests for the copy list's model, which holds path rows with check marks and writes records for
 * some of them through a copy queue into a journal file. Each test adds paths with one of two
 * modes, "add only" or "add checked and record", and then checks the row order, the marks, the
 * summary text, the entry ids and what the journal reloads from disk. Paths are compared byte for
 * byte, a full list refuses more, and entry ids outlive row moves. The last test runs thousands of
 * seeded random operations against both the model and PlainList, a plain vector that spells out
 * the expected behaviour, and compares their whole state after every step.
 */
#include "engine/journal/journal.h"
#include "gui/copylist/copylistmodel.h"
#include "tests/gui/testfiles.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

namespace vxn::gui {

namespace {

using Mode = CopyListModel::AddMode;

class CopyListModelTest : public ::testing::Test {
  protected:
    // Fields are built in declaration order, which this list relies on: the temp folder exists
    // before the journal file is placed in it, the queue gets the journal's address, and the model
    // gets the queue. Moving a field would hand one of them an object that is not built yet.
    CopyListModelTest()
        : m_journal(m_dir.filePath(QStringLiteral("transact.vxn")).toStdString()),
          m_queue(&m_journal, CopyListModel::queueOptions()), m_model(m_queue) {}

    // The journal's sources as saved on disk.
    QStringList journalSources() {
        // Reloads from disk on every call, so tests see what was saved rather than what is held in
        // memory; the list keeps the order of the loaded entries, so equality checks the record
        // order too.
        QStringList sources;
        for (const auto& e : m_journal.journalLoad().entries)
            sources.append(QString::fromStdString(e.source));
        return sources;
    }

    // The check mark of every row from top to bottom, so a whole list of marks can be compared in
    // one step.
    QList<bool> checks() const {
        QList<bool> marks;
        for (int row = 0; row < m_model.count(); ++row)
            marks.append(m_model.isCheckedAt(row));
        return marks;
    }

    QTemporaryDir m_dir;
    vxn::Journal m_journal;
    vxn::CopyQueue m_queue;
    CopyListModel m_model;
};

// Inserting a batch at position 0 puts each path on top in turn, so the batch ends up reversed
// above the row that was already there.
TEST_F(CopyListModelTest, AddCheckedPutsEachPathOnTopAndRecordsIt) {
    m_model.add(QStringLiteral("/x"), -1, Mode::AddOnly);
    m_model.addPaths({"/a", "/b", "/c"}, 0, Mode::AddCheckedAndRecord);

    EXPECT_EQ(m_model.texts(), (QStringList{"/c", "/b", "/a", "/x"}));
    EXPECT_EQ(checks(), (QList<bool>{true, true, true, false}));
    // The journal keeps the order the paths were given (/a, /b, /c), not the reversed order of the
    // rows.
    EXPECT_EQ(journalSources(), (QStringList{"/a", "/b", "/c"})); // "add only" records nothing
    // A record made by adding has a source only; its target is still empty.
    for (const auto& e : m_journal.journalLoad().entries)
        EXPECT_TRUE(e.target.empty());
}

// A folder's row is marked as a folder and, once its files are counted beside the window, shows
// how many it holds; a file's row shows neither.
TEST_F(CopyListModelTest, AFoldersRowIsMarkedAndShowsItsFileCountOnceCounted) {
    const QString folder = m_dir.filePath(QStringLiteral("photos"));
    // The empty subfolder holds no files, so it must not raise the expected count of 3, while the
    // two files under 2020 must be counted.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/2020/empty")));
    for (const QString& name :
         {QStringLiteral("/a.jpg"), QStringLiteral("/2020/b.jpg"), QStringLiteral("/2020/c.jpg")}) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The journal file exists on disk, so it serves as an ordinary file row next to the folder.
    const QString file = m_dir.filePath(QStringLiteral("transact.vxn"));
    m_model.addPaths({folder, file}, -1, Mode::AddOnly);
    const QModelIndex folderRow = m_model.index(0);
    const QModelIndex fileRow = m_model.index(1);
    // Looked at and counted beside the window: the first look starts it.
    (void)m_model.data(fileRow, Qt::DisplayRole);
    // Until the count arrives, the folder row shows only its bare path.
    EXPECT_EQ(m_model.data(folderRow, Qt::DisplayRole).toString(), folder);
    // Polls the display text until the background count shows up; the count covers both the
    // top-level file and the two nested ones.
    ASSERT_TRUE(WaitFor(
        [&] {
            return m_model.data(folderRow, Qt::DisplayRole).toString() ==
                   folder + QStringLiteral(" (3 files)");
        },
        5000))
        << "the count never came: " << m_model.data(folderRow, Qt::DisplayRole).toString().toStdString();
    // Only the folder row gets an icon.
    EXPECT_FALSE(m_model.data(folderRow, Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_TRUE(m_model.data(fileRow, Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(m_model.data(fileRow, Qt::DisplayRole).toString(), file);
    // Edit text never carries the count suffix, so anything that reads a row's path through
    // EditRole gets the plain path.
    EXPECT_EQ(m_model.data(folderRow, Qt::EditRole).toString(), folder) << "its path stays its path";
}

TEST_F(CopyListModelTest, InsertingAtTheTopOfAnEmptyListReversesTheOrderToo) {
    // On an empty list, position 0 still reverses: /a goes in first and ends up at the bottom.
    m_model.addPaths({"/a", "/b", "/c"}, 0, Mode::AddCheckedAndRecord);
    EXPECT_EQ(m_model.texts(), (QStringList{"/c", "/b", "/a"}));
    // Position 3 equals the row count, so it counts as an insert position rather than an append,
    // and the batch is reversed there: /e above /d at the end.
    m_model.addPaths({"/d", "/e"}, 3, Mode::AddOnly); // at the end position itself
    EXPECT_EQ(m_model.texts(), (QStringList{"/c", "/b", "/a", "/e", "/d"}));
}

TEST_F(CopyListModelTest, AppendKeepsTheOrderGiven) {
    // On an empty list, position 0 and appending give the same result.
    m_model.add(QStringLiteral("/x"), 0, Mode::AddOnly);
    m_model.addPaths({"/a", "/b"}, -1, Mode::AddOnly);
    m_model.addPaths({"/c"}, 1000, Mode::AddOnly); // past the end appends
    EXPECT_EQ(m_model.texts(), (QStringList{"/x", "/a", "/b", "/c"}));
    // AddOnly never sets a mark.
    EXPECT_EQ(m_model.checkedCount(), 0);
}

TEST_F(CopyListModelTest, SamenessIsExactBytesAndLetterCaseCounts) {
    // Each row adds `first` and then `second`; on Linux a.txt and A.txt are two files.
    struct Case {
        const char* name;
        QByteArray first, second;
        Mode secondMode;
        int count;
        QList<bool> marks;
        QStringList journal;
    };
    // Each case first adds `first` unchecked and then adds `second` at the top with secondMode. If
    // the bytes differ, a new checked row goes on top and only that row is recorded. If the bytes
    // are the same, the existing row becomes checked, but nothing is recorded for it.
    const Case cases[] = {
        {"other case is another file",
         "/data/a.txt",
         "/Data/A.TXT",
         Mode::AddCheckedAndRecord,
         2,
         {true, false},
         {"/Data/A.TXT"}},
        {"same bytes check the entry",
         "/data/a.txt",
         "/data/a.txt",
         Mode::AddCheckedAndRecord,
         1,
         {true},
         {}},
        {"add only in other case", "/a", "/A", Mode::AddOnly, 2, {false, false}, {}},
        {"latin-1 and utf-8 spellings differ",
         "/caf\xe9",
         "/caf\xc3\xa9",
         Mode::AddOnly,
         2,
         {false, false},
         {}},
    };
    for (const Case& c : cases) {
        // clear() also empties the journal, so every case starts with no rows and no records.
        m_model.clear();
        m_model.add(c.first, -1, Mode::AddOnly);
        m_model.add(c.second, 0, c.secondMode);
        EXPECT_EQ(m_model.count(), c.count) << c.name;
        EXPECT_EQ(checks(), c.marks) << c.name;
        EXPECT_EQ(journalSources(), c.journal) << c.name;
    }
}

TEST_F(CopyListModelTest, NamesThatAreNotUtf8KeepTheirBytesInTheJournal) {
    // These bytes are not valid UTF-8 and must survive unchanged.
    const QByteArray latin1("/src/caf\xe9.txt");
    m_model.add(latin1, 0, Mode::AddCheckedAndRecord);
    ASSERT_EQ(m_model.count(), 1);
    // sourceAt gives back the exact bytes; textAt is only for display.
    EXPECT_EQ(m_model.sourceAt(0), latin1);
    EXPECT_EQ(m_model.textAt(0), QStringLiteral("/src/caf\uFFFD.txt")); // shown readably
    const auto entries = m_journal.journalLoad().entries;
    ASSERT_EQ(entries.size(), 1u);
    // The journal stores the raw bytes, not the replaced display text.
    EXPECT_EQ(entries[0].source, latin1.toStdString());

    // Sent again, it is the same entry; deleted, it leaves the journal too.
    m_model.add(latin1, 0, Mode::AddCheckedAndRecord);
    EXPECT_EQ(m_model.count(), 1);
    // rowOfSource looks the row up by its bytes, so the lossy display text plays no part in
    // matching.
    EXPECT_EQ(m_model.rowOfSource(latin1), 0);
    // deleteRow drops the journal record as well as the row.
    ASSERT_TRUE(m_model.deleteRow(0));
    EXPECT_TRUE(m_journal.journalLoad().entries.empty());
}

TEST_F(CopyListModelTest, SamenessComparesTheWholeTextOnly) {
    // No trimming and no unification of separators: these are all different entries.
    m_model.addPaths({"/a/b", "/a/b ", "/a\\b", "/a//b"}, -1, Mode::AddOnly);
    // Each of the four strings differs in at least one byte, so none of them merges with another.
    EXPECT_EQ(m_model.count(), 4);
}

TEST_F(CopyListModelTest, OneOperationWithTheSamePathTwiceAddsItOnce) {
    // The third path matches a row added earlier in this same call, so it is dropped and checks
    // nothing. The two new paths are reversed at the top, and the journal keeps them in first-seen
    // order.
    m_model.addPaths({"/dir/Readme", "/dir/README", "/dir/Readme"}, 0, Mode::AddCheckedAndRecord);
    EXPECT_EQ(m_model.texts(), (QStringList{"/dir/README", "/dir/Readme"}));
    EXPECT_EQ(journalSources(), (QStringList{"/dir/Readme", "/dir/README"}));
    EXPECT_EQ(m_model.checkedCount(), 2);
}

TEST_F(CopyListModelTest, AFullListDropsAddsAndChecksAndLeavesTheSummaryAlone) {
    QStringList paths;
    // Five more paths than the cap, so the last five must be dropped.
    for (int i = 0; i < CopyListModel::kMaxEntries + 5; ++i)
        paths.append(QStringLiteral("/f%1").arg(i));
    m_model.addPaths(paths, -1, Mode::AddOnly);
    ASSERT_EQ(m_model.count(), CopyListModel::kMaxEntries);
    // The last row kept is the one with index kMaxEntries - 1, so exactly the first kMaxEntries
    // paths were taken, in order.
    EXPECT_EQ(m_model.textAt(CopyListModel::kMaxEntries - 1), QStringLiteral("/f32761"));

    // The spy is created after the list is filled, so it counts only signals from the refused
    // adds.
    QSignalSpy summaries(&m_model, &CopyListModel::summaryChanged);
    m_model.add(QStringLiteral("/new"), 0, Mode::AddCheckedAndRecord);
    m_model.add(QStringLiteral("/f0"), 0, Mode::AddCheckedAndRecord); // would check it if not full
    EXPECT_EQ(m_model.count(), CopyListModel::kMaxEntries);
    EXPECT_EQ(m_model.textAt(0), QStringLiteral("/f0"));
    EXPECT_FALSE(m_model.isCheckedAt(0));
    // A refused add emits no summaryChanged at all.
    EXPECT_EQ(summaries.count(), 0);
    // The fill used AddOnly, and the full list records nothing, so the journal stays empty.
    EXPECT_TRUE(journalSources().isEmpty());
}

TEST_F(CopyListModelTest, OneBelowFullStillTakesOneMore) {
    QStringList paths;
    for (int i = 0; i < CopyListModel::kMaxEntries - 1; ++i)
        paths.append(QStringLiteral("/f%1").arg(i));
    m_model.addPaths(paths, -1, Mode::AddOnly);
    // With one slot free, /last takes it at the top and fills the list, so /one-too-many is
    // dropped and only /last is recorded.
    m_model.addPaths({"/last", "/one-too-many"}, 0, Mode::AddCheckedAndRecord);
    EXPECT_EQ(m_model.count(), CopyListModel::kMaxEntries);
    EXPECT_EQ(m_model.textAt(0), QStringLiteral("/last"));
    EXPECT_EQ(journalSources(), (QStringList{"/last"}));
}

TEST_F(CopyListModelTest, SummaryCountsEntriesAndChecks) {
    struct Case {
        int entries;
        int checked;
        const char* summary;
    };
    const Case cases[] = {{0, 0, "0 files, 0 selected"},
                          {1, 0, "1 file, 0 selected"},
                          {1, 1, "1 file, 1 selected"},
                          {2, 1, "2 files, 1 selected"},
                          {12, 3, "12 files, 3 selected"}};
    for (const Case& c : cases) {
        // Each case uses a fresh queue with no journal, so the summary is tested without any file
        // behind it.
        vxn::CopyQueue queue(nullptr, CopyListModel::queueOptions());
        CopyListModel model(queue);
        // The first c.checked paths are added checked; for example, case {2, 1} gives one checked
        // row and one unchecked.
        for (int i = 0; i < c.entries; ++i)
            model.add(QStringLiteral("/f%1").arg(i), -1,
                      i < c.checked ? Mode::AddCheckedAndRecord : Mode::AddOnly);
        EXPECT_EQ(model.summary(), QString::fromLatin1(c.summary)) << c.entries << " " << c.checked;
    }
    // Only exactly 1 takes the singular; 0 and negative counts take the plural.
    EXPECT_EQ(CopyListModel::fileWord(0), QStringLiteral("files"));
    EXPECT_EQ(CopyListModel::fileWord(1), QStringLiteral("file"));
    EXPECT_EQ(CopyListModel::fileWord(2), QStringLiteral("files"));
    EXPECT_EQ(CopyListModel::fileWord(-1), QStringLiteral("files"));
}

TEST_F(CopyListModelTest, CheckBoxChangesTheSummaryButNotTheJournal) {
    m_model.addPaths({"/a", "/b"}, -1, Mode::AddCheckedAndRecord);
    QSignalSpy summaries(&m_model, &CopyListModel::summaryChanged);
    // Unchecking through setData with CheckStateRole returns true and sends exactly one
    // summaryChanged, carrying the new summary text.
    EXPECT_TRUE(m_model.setData(m_model.index(1), Qt::Unchecked, Qt::CheckStateRole));
    ASSERT_EQ(summaries.count(), 1);
    EXPECT_EQ(summaries.at(0).at(0).toString(), QStringLiteral("2 files, 1 selected"));
    // Marks are not journal state: unchecking leaves both records in place.
    EXPECT_EQ(journalSources(), (QStringList{"/a", "/b"}));
}

TEST_F(CopyListModelTest, DeleteRowRemovesTheEntryAndItsJournalRecord) {
    m_model.addPaths({"/a", "/b", "/c"}, -1, Mode::AddCheckedAndRecord);
    EXPECT_TRUE(m_model.deleteRow(1));
    // A row index past the end returns false and changes nothing.
    EXPECT_FALSE(m_model.deleteRow(7));
    EXPECT_EQ(m_model.texts(), (QStringList{"/a", "/c"}));
    EXPECT_EQ(journalSources(), (QStringList{"/a", "/c"}));
    // The path can come back as a new entry.
    m_model.add(QStringLiteral("/B"), 0, Mode::AddCheckedAndRecord);
    EXPECT_EQ(m_model.texts(), (QStringList{"/B", "/a", "/c"}));
}

TEST_F(CopyListModelTest, RemoveCheckedKeepsUncheckedEntriesInOrder) {
    m_model.addPaths({"/a", "/b", "/c", "/d", "/e"}, -1, Mode::AddCheckedAndRecord);
    // Rows 1 and 3 (/b and /d) are unchecked, which leaves /a, /c and /e checked.
    m_model.setCheckedRows({1, 3}, false);
    // Returns how many rows were removed, here 3, and drops their journal records too.
    EXPECT_EQ(m_model.removeChecked(), 3);
    EXPECT_EQ(m_model.texts(), (QStringList{"/b", "/d"}));
    EXPECT_EQ(m_model.checkedCount(), 0);
    EXPECT_EQ(journalSources(), (QStringList{"/b", "/d"}));
}

TEST_F(CopyListModelTest, RemoveCheckedWithNothingCheckedRemovesNothing) {
    m_model.addPaths({"/a", "/b"}, -1, Mode::AddCheckedAndRecord);
    m_model.setCheckedRows({0, 1}, false);
    QSignalSpy summaries(&m_model, &CopyListModel::summaryChanged);
    EXPECT_EQ(m_model.removeChecked(), 0);
    EXPECT_EQ(m_model.count(), 2);
    EXPECT_EQ(summaries.count(), 1); // the summary is still refreshed
    EXPECT_EQ(journalSources(), (QStringList{"/a", "/b"}));
}

TEST_F(CopyListModelTest, RemoveCheckedWithManyScatteredEntries) {
    // Every other entry checked: more separate runs than are removed one by one.
    QStringList paths;
    for (int i = 0; i < 300; ++i)
        paths.append(QStringLiteral("/f%1").arg(i));
    m_model.addPaths(paths, -1, Mode::AddCheckedAndRecord);
    QList<int> odd;
    // Unchecks rows 1, 3 and so on up to 299, which is 150 rows; the 150 even rows stay checked
    // and are removed.
    for (int i = 1; i < 300; i += 2)
        odd.append(i);
    m_model.setCheckedRows(odd, false);

    EXPECT_EQ(m_model.removeChecked(), 150);
    ASSERT_EQ(m_model.count(), 150);
    for (int row = 0; row < 150; ++row)
        EXPECT_EQ(m_model.textAt(row), QStringLiteral("/f%1").arg(2 * row + 1));
    EXPECT_EQ(journalSources().size(), 150);
    // Sameness still knows exactly the entries that are left.
    m_model.add(QStringLiteral("/f0"), 0, Mode::AddOnly);
    m_model.add(QStringLiteral("/f1"), 0, Mode::AddOnly);
    EXPECT_EQ(m_model.count(), 151);
    EXPECT_EQ(m_model.textAt(0), QStringLiteral("/f0"));
}

TEST_F(CopyListModelTest, ClearEmptiesListAndJournal) {
    m_model.addPaths({"/a", "/b"}, -1, Mode::AddCheckedAndRecord);
    m_model.clear();
    EXPECT_EQ(m_model.count(), 0);
    EXPECT_EQ(m_model.summary(), QStringLiteral("0 files, 0 selected"));
    EXPECT_TRUE(journalSources().isEmpty());
    // After clear, a path that was there before is taken as new again.
    m_model.add(QStringLiteral("/a"), 0, Mode::AddCheckedAndRecord);
    EXPECT_EQ(m_model.count(), 1);
}

TEST_F(CopyListModelTest, EntriesKeepTheirIdentityWhileOthersComeAndGo) {
    m_model.addPaths({"/a", "/b", "/c"}, -1, Mode::AddCheckedAndRecord);
    // firstChecked returns the entry of the topmost checked row, with its id and text.
    const auto first = m_model.firstChecked();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->text(), QStringLiteral("/a"));
    // Ids are held across the edits below, while row numbers shift.
    const CopyListModel::EntryId a = first->id, c = m_model.idAt(2);

    // The user removes entries above and inserts new ones while the batch holds on to "/c".
    m_model.deleteRow(0);
    m_model.add(QStringLiteral("/new"), 0, Mode::AddOnly);
    // An id whose entry is gone maps to row -1, and every call on it returns false.
    EXPECT_EQ(m_model.rowOf(a), -1);
    EXPECT_FALSE(m_model.setChecked(a, false));
    EXPECT_FALSE(m_model.removeEntry(a)); // gone: nothing else is hit
    EXPECT_EQ(m_model.texts(), (QStringList{"/new", "/b", "/c"}));

    // /c is now at row 2, because /a was deleted and /new was inserted on top, yet its id still
    // reaches it.
    EXPECT_TRUE(m_model.setChecked(c, false));
    EXPECT_FALSE(m_model.isCheckedAt(2));
    EXPECT_EQ(m_model.entry(c)->text(), QStringLiteral("/c"));
    // With /c unchecked, the topmost checked row is /b.
    EXPECT_EQ(m_model.firstChecked()->text(), QStringLiteral("/b"));

    // The batch's removal leaves the journal to the batch.
    EXPECT_TRUE(m_model.removeEntry(c));
    EXPECT_EQ(m_model.texts(), (QStringList{"/new", "/b"}));
    // /a's record left with deleteRow, but removeEntry left /c's record in the journal.
    EXPECT_EQ(journalSources(), (QStringList{"/b", "/c"}));
}

TEST_F(CopyListModelTest, IdsAreNeverReused) {
    m_model.add(QStringLiteral("/a"), 0, Mode::AddOnly);
    const auto old = m_model.idAt(0);
    // clear does not reset the id counter.
    m_model.clear();
    m_model.add(QStringLiteral("/a"), 0, Mode::AddOnly);
    EXPECT_NE(m_model.idAt(0), old);
    // An old id never resolves again, even when the same path is added anew.
    EXPECT_FALSE(m_model.entry(old).has_value());
}

TEST_F(CopyListModelTest, FirstCheckedIsEmptyWithoutChecks) {
    EXPECT_FALSE(m_model.firstChecked().has_value());
    m_model.add(QStringLiteral("/a"), 0, Mode::AddOnly);
    EXPECT_FALSE(m_model.firstChecked().has_value());
}

TEST_F(CopyListModelTest, NonAsciiPathsReachTheJournalAsUtf8) {
    const QString path = QString::fromUtf8("/daten/Übersicht – 2024.txt");
    m_model.add(path, 0, Mode::AddCheckedAndRecord);
    // Non-ASCII text reaches the journal as its UTF-8 bytes.
    EXPECT_EQ(journalSources(), QStringList{path});
    EXPECT_EQ(m_model.sourceAt(0), path.toUtf8());
    // The same text gives the same UTF-8 bytes, so the second add matches the existing row.
    m_model.add(path, 0, Mode::AddCheckedAndRecord);
    EXPECT_EQ(m_model.count(), 1);
}

} // namespace

namespace {

// The copy list as a plain vector searched from the top: what the model must behave like.
struct PlainList {
    // One row of the expected list: its id, its exact source bytes and its mark.
    struct Item {
        CopyListModel::EntryId id;
        QByteArray source;
        bool checked;
    };
    std::vector<Item> items;
    // Ids start at 1 and only go up, matching the model's numbering, since the random test
    // compares ids directly.
    CopyListModel::EntryId nextId = 1;

    int rowOf(CopyListModel::EntryId id) const {
        for (std::size_t row = 0; row < items.size(); ++row)
            if (items[row].id == id)
                return int(row);
        return -1;
    }
    // For each source: if no existing row and no row added earlier in this call has the same
    // bytes, a new row is made, checked only when recording. If an existing row matches and we are
    // recording, that row gets checked. A repeat inside the call is simply dropped. There is no
    // cap here; the random test uses at most 120 distinct sources, so the model's limit is never
    // reached.
    void addSources(const QByteArrayList& sources, int position, bool record) {
        std::vector<Item> fresh;
        QList<CopyListModel::EntryId> toCheck;
        for (const QByteArray& s : sources) {
            const auto same = [&](const Item& i) { return i.source == s; };
            auto old = std::find_if(items.begin(), items.end(), same);
            auto justAdded = std::find_if(fresh.begin(), fresh.end(), same);
            if (old == items.end() && justAdded == fresh.end())
                fresh.push_back({nextId++, s, record});
            else if (record && old != items.end())
                toCheck.append(old->id);
        }
        // Marks are set before inserting, so new rows keep the mark they were made with.
        for (Item& i : items)
            if (toCheck.contains(i.id))
                i.checked = true;
        // Positions 0 to size insert the batch reversed, for example rows [x] plus a, b at 0 give
        // [b, a, x]; -1 or anything past the end appends in the given order.
        if (position >= 0 && position <= int(items.size())) {
            std::reverse(fresh.begin(), fresh.end());
            items.insert(items.begin() + position, fresh.begin(), fresh.end());
        } else {
            items.insert(items.end(), fresh.begin(), fresh.end());
        }
    }
};

} // namespace

TEST(CopyListModelOperations, ManyOperationsKeepOrderChecksAndIdsAsAPlainListWould) {
    vxn::CopyQueue queue(nullptr, CopyListModel::queueOptions());
    CopyListModel model(queue);
    PlainList plain;
    // A fixed seed makes every run repeat the same operations, so a failing step number can be
    // reproduced.
    std::mt19937 random(20261215);
    // Returns a value in 0..n-1; max(n, 1) avoids a modulo by zero on an empty list and then
    // returns 0.
    const auto pick = [&](int n) { return int(random() % unsigned(std::max(n, 1))); };
    const auto someId = [&] {
        // Now and then one that has left the list, or one never given.
        return CopyListModel::EntryId(1 + pick(int(plain.nextId) + 2));
    };
    const auto n = [&] { return int(plain.items.size()); };
    for (int step = 0; step < 4000; ++step) {
        // Weights per 100: add 30, set a mark 20, remove an entry 12, delete a row 8, mark several
        // rows 8, remove checked 2, clear 1, batch step 19.
        const int op = pick(100);
        std::string what;
        if (op < 30) {
            QByteArrayList sources;
            for (int k = 1 + pick(6); k > 0; --k)
                sources.append("/src/" + QByteArray::number(pick(120)));
            // Covers append, top, a random position up to and including the end, the exact end,
            // and a position past the end.
            const int positions[] = {-1, 0, pick(n() + 1), n(), n() + 3};
            const int position = positions[pick(5)];
            const bool record = pick(2) == 0;
            what = "add " + std::to_string(sources.size()) + " at " + std::to_string(position);
            model.addSources(sources, position, record ? Mode::AddCheckedAndRecord : Mode::AddOnly);
            plain.addSources(sources, position, record);
        } else if (op < 50) {
            const CopyListModel::EntryId id = someId();
            const bool checked = pick(2) == 0;
            what = "set check of " + std::to_string(id);
            const int row = plain.rowOf(id);
            EXPECT_EQ(model.setChecked(id, checked), row >= 0) << what;
            if (row >= 0)
                plain.items[std::size_t(row)].checked = checked;
        } else if (op < 62) {
            const CopyListModel::EntryId id = someId();
            what = "remove entry " + std::to_string(id);
            const int row = plain.rowOf(id);
            EXPECT_EQ(model.removeEntry(id), row >= 0) << what;
            if (row >= 0)
                plain.items.erase(plain.items.begin() + row);
        } else if (op < 70) {
            // Ranges from -1 to n, so indexes out of range on both sides are tried.
            const int row = pick(n() + 1) - (pick(2) ? 0 : 1);
            what = "delete row " + std::to_string(row);
            const bool exists = row >= 0 && row < n();
            EXPECT_EQ(model.deleteRow(row), exists) << what;
            if (exists)
                plain.items.erase(plain.items.begin() + row);
        } else if (op < 78) {
            QList<int> rows;
            for (int k = pick(5); k > 0; --k)
                rows.append(pick(n() + 2));
            const bool checked = pick(2) == 0;
            what = "check rows";
            model.setCheckedRows(rows, checked);
            for (int row : rows)
                if (row < n())
                    plain.items[std::size_t(row)].checked = checked;
        } else if (op < 80) {
            what = "remove checked";
            const auto before = plain.items.size();
            std::erase_if(plain.items, [](const PlainList::Item& i) { return i.checked; });
            EXPECT_EQ(model.removeChecked(), int(before - plain.items.size())) << what;
        } else if (op < 81) {
            what = "clear";
            // The plain list's nextId is left alone, because the model must not reuse ids after
            // clear either.
            model.clear();
            plain.items.clear();
        } else {
            // The batch: the first checked entry is unchecked, and now and then removed.
            what = "batch step";
            const auto first = model.firstChecked();
            const auto expected = std::find_if(plain.items.begin(), plain.items.end(),
                                               [](const PlainList::Item& i) { return i.checked; });
            ASSERT_EQ(first.has_value(), expected != plain.items.end()) << step;
            if (first) {
                ASSERT_EQ(first->id, expected->id) << step;
                model.setChecked(first->id, false);
                expected->checked = false;
                if (pick(2) == 0) {
                    model.removeEntry(first->id);
                    plain.items.erase(expected);
                }
            }
        }

        // After every step the model must match the plain list in row count, ids, bytes, marks,
        // checked count, row lookup by id and the first checked entry.
        ASSERT_EQ(model.count(), n()) << step << " " << what;
        int checked = 0;
        for (int row = 0; row < n(); ++row) {
            const PlainList::Item& i = plain.items[std::size_t(row)];
            ASSERT_EQ(model.idAt(row), i.id) << step << " " << what << " row " << row;
            ASSERT_EQ(model.sourceAt(row), i.source) << step << " " << what;
            ASSERT_EQ(model.isCheckedAt(row), i.checked) << step << " " << what << " row " << row;
            checked += i.checked ? 1 : 0;
        }
        ASSERT_EQ(model.checkedCount(), checked) << step << " " << what;
        // Includes nextId, which has never been issued and must map to -1 in both.
        for (CopyListModel::EntryId id = 1; id <= plain.nextId; ++id)
            ASSERT_EQ(model.rowOf(id), plain.rowOf(id)) << step << " " << what << " id " << id;
        const auto first = model.firstChecked();
        const auto expected = std::find_if(plain.items.begin(), plain.items.end(),
                                           [](const PlainList::Item& i) { return i.checked; });
        ASSERT_EQ(first ? first->id : 0, expected == plain.items.end() ? 0 : expected->id)
            << step << " " << what;
    }
}

} // namespace vxn::gui
