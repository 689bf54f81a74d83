/*
 * Tests Journal, the on-disk list of pending copies made of source and target pairs, and the
 * helpers around it. They cover the order of entries and the number of saves, the write-behind
 * queue and the background writer, files that are damaged, unreadable, not regular or too large,
 * and failed saves with their messages. They also cover SyncFolderOf and DefaultJournalPath. The
 * fixture's journal sends every problem message into `told`. Raw() and Asides() inspect the disk
 * directly. FrozenFolder, forked children and a test-controlled clock create the failures and
 * timings.
 */
#include "engine/io/lockedfile.h"
#include "engine/journal/journal.h"
#include "tests/support/tempdir.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace vxn;
using test::FileSize;
using test::ReadFile;

namespace {

// Returns the encoded bytes as a string, so tests can write, cut or patch them before a Journal
// reads the file.
std::string Encoded(const std::vector<JournalEntry>& entries) {
    JournalRecord record;
    record.entries = entries;
    const auto bytes = EncodeJournal(record);
    return std::string(bytes.begin(), bytes.end());
}

// The record in a journal file, read without a Journal (which would repair it).
JournalRecord Raw(const std::string& path) {
    const std::string bytes = ReadFile(path);
    return DecodeJournal(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// The files beside `journal` that hold a damaged journal kept aside, sorted by name.
std::vector<std::string> Asides(const std::string& journal) {
    // Splits at the last slash. Every path these tests pass comes from a TempDir and so contains
    // one.
    const std::string folder = journal.substr(0, journal.rfind('/'));
    const std::string prefix = journal.substr(journal.rfind('/') + 1) + ".damaged-";
    std::vector<std::string> found;
    if (DIR* d = ::opendir(folder.c_str())) {
        // `rfind(prefix, 0) == 0` is a starts-with test; "." and ".." never match the prefix.
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name).rfind(prefix, 0) == 0)
                found.push_back(folder + "/" + e->d_name);
        ::closedir(d);
    }
    // readdir order is unspecified, so sorting gives tests a stable order to index into.
    std::sort(found.begin(), found.end());
    return found;
}

// Makes a folder immutable, which refuses new names in it even to root, for as long as it lives.
class FrozenFolder {
  public:
    explicit FrozenFolder(std::string folder) : m_folder(std::move(folder)) {
        // The freeze counts only if chattr exits with status 0. Its error output is dropped, and a
        // failed freeze leaves `frozen()` false so the test can skip.
        m_frozen = std::system(("chattr +i " + m_folder + " 2>/dev/null").c_str()) == 0;
    }
    ~FrozenFolder() { thaw(); }
    bool frozen() const { return m_frozen; }
    // Safe to call twice: clearing m_frozen stops the destructor from running `chattr -i` again
    // after an explicit thaw.
    void thaw() {
        if (m_frozen)
            std::system(("chattr -i " + m_folder).c_str());
        m_frozen = false;
    }

  private:
    std::string m_folder;
    bool m_frozen = false;
};

class JournalTest : public ::testing::Test {
  protected:
    // The handler is set before any test body runs, so even the first load's messages reach
    // `told`.
    JournalTest() {
        journal.setProblemHandler([this](const std::string& message) { told.push_back(message); });
    }

    // Declared first: `path` is computed from it, and members are destroyed in reverse order, so
    // the folder outlives `journal`.
    test::TempDir dir;
    std::string path = dir.file("transact.vxn");
    std::vector<std::string> told; // before the journal, whose destruction may still tell
    Journal journal{path};

    // A fresh Journal on the same path loads from disk, so the fixture's queued, unwritten changes
    // do not show. Unlike Raw(), this may repair a damaged file.
    std::vector<JournalEntry> onDisk() { return Journal(path).journalLoad().entries; }
};

} // namespace

TEST_F(JournalTest, FirstLoadCreatesAnEmptyFile) {
    EXPECT_TRUE(journal.journalLoad().entries.empty());
    // The first load leaves a zero-byte file. Compare the 32-byte encoded empty record that a save
    // of no entries writes.
    EXPECT_EQ(FileSize(path), 0);
}

TEST_F(JournalTest, AddKeepsOrderAndFillsAnEmptyTargetOnce) {
    journal.journalAdd("/a/one", "");
    journal.journalAdd("/a/two", "");
    journal.journalAdd("/a/one", "/t/one");
    // The first add with a target filled the empty target of "/a/one"; this one finds a target
    // already stored and changes nothing.
    journal.journalAdd("/a/one", "/t/other"); // a stored target stays
    EXPECT_EQ(onDisk(), (std::vector<JournalEntry>{{"/a/one", "/t/one"}, {"/a/two", ""}}));
}

TEST_F(JournalTest, RebindReplacesAStoredTargetInPlace) {
    journal.journalAdd("/a/one", "/t/one");
    journal.journalAdd("/a/two", "/t/two");
    journal.journalRebind("/a/one", "/u/one");
    // Rebinding an unknown source appends it at the end, after the existing entries.
    journal.journalRebind("/a/three", "/u/three"); // not there: added
    EXPECT_EQ(onDisk(), (std::vector<JournalEntry>{
                            {"/a/one", "/u/one"}, {"/a/two", "/t/two"}, {"/a/three", "/u/three"}}));
    // Written behind as a batch's updates are.
    journal.setWriteBehind(true);
    journal.journalRebind("/a/two", "/u/two");
    journal.flush();
    EXPECT_EQ(onDisk()[1], (JournalEntry{"/a/two", "/u/two"}));
    journal.setWriteBehind(false);
}

TEST_F(JournalTest, AddOfAPresentSourceWithTargetLeavesTheFileUntouched) {
    journal.journalAdd("/a/one", "/t/one");
    const std::string before = ReadFile(path);
    struct stat st1 {};
    ::stat(path.c_str(), &st1);
    journal.journalAdd("/a/one", "/t/two");
    struct stat st2 {};
    ::stat(path.c_str(), &st2);
    EXPECT_EQ(ReadFile(path), before);
    // Equal inode numbers show the file was not replaced, which together with the equal bytes
    // means no save happened.
    EXPECT_EQ(st1.st_ino, st2.st_ino) << "the file was rewritten";
}

TEST_F(JournalTest, RemoveOfTheFirstOfThreeKeepsTheOthersInOrder) {
    journal.journalAdd("/a/1", "/t/1");
    journal.journalAdd("/a/2", "/t/2");
    journal.journalAdd("/a/3", "");
    journal.journalRemove("/a/1");
    EXPECT_EQ(onDisk(), (std::vector<JournalEntry>{{"/a/2", "/t/2"}, {"/a/3", ""}}));
    journal.journalRemove("/a/2");
    journal.journalRemove("/a/3");
    // Removing every entry leaves the 32-byte empty record, not the zero-byte file of a first
    // load.
    EXPECT_EQ(FileSize(path), 32);
}

TEST_F(JournalTest, RemoveOfAnUnknownOrEmptySourceWritesNothing) {
    journal.journalAdd("/a/1", "");
    struct stat st1 {
    }, st2{};
    ::stat(path.c_str(), &st1);
    journal.journalRemove("/a/unknown");
    journal.journalRemove("");
    ::stat(path.c_str(), &st2);
    // An unknown source and the empty string both leave the file with the same inode: neither
    // makes a save.
    EXPECT_EQ(st1.st_ino, st2.st_ino);
}

TEST_F(JournalTest, ClearWritesThe32ByteEmptyRecordAndKeepsReserved) {
    JournalRecord seeded;
    seeded.reserved = 77;
    seeded.entries = {{"/x", ""}};
    const auto bytes = EncodeJournal(seeded);
    // The record is written directly, so `reserved` holds 77 without any Journal setting it.
    test::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    journal.journalClearAndSave();
    EXPECT_EQ(FileSize(path), 32);
    EXPECT_EQ(journal.journalLoad().reserved, 77);
}

TEST_F(JournalTest, ManySourcesAreOneSaveAndDuplicatesCollapse) {
    std::vector<std::string> sources;
    for (int i = 0; i < 30000; ++i)
        sources.push_back("/data/file" + std::to_string(i));
    // The duplicate "/data/file7" makes 30001 sources, and it collapses so 30000 entries remain,
    // in insertion order.
    sources.push_back("/data/file7");
    journal.journalAddSources(sources);
    const auto entries = onDisk();
    ASSERT_EQ(entries.size(), 30000u);
    EXPECT_EQ(entries[29999].source, "/data/file29999");
    journal.journalRemoveSources({"/data/file0", "/data/file29999"});
    EXPECT_EQ(onDisk().size(), 29998u);
}

TEST_F(JournalTest, WriteBehindHoldsChangesUntilFlushedInOrder) {
    journal.journalAdd("/a/1", "");
    journal.setWriteBehind(true);
    journal.journalAdd("/a/1", "/t/1");
    journal.journalRemove("/a/1");
    journal.journalAdd("/a/1", "/t/again");
    // Only the add made before write-behind is on disk; the three later changes wait in the queue.
    EXPECT_EQ(onDisk(), (std::vector<JournalEntry>{{"/a/1", ""}}));
    EXPECT_EQ(journal.pendingCount(), 3u);
    journal.flushIfDue(); // younger than a second: stays queued
    EXPECT_EQ(journal.pendingCount(), 3u);
    journal.flush();
    // The queue is applied in order: the target is set, the entry removed, then added afresh with
    // "/t/again".
    EXPECT_EQ(onDisk(), (std::vector<JournalEntry>{{"/a/1", "/t/again"}}));
}

// A fast batch of small files makes thousands of changes a second: a write-behind holds a few
// thousand at most, and writes them (in order) rather than keep more.
TEST_F(JournalTest, WriteBehindWritesALongWaitRatherThanHoldIt) {
    std::vector<std::string> sources;
    for (int i = 0; i < 3000; ++i)
        sources.push_back("/a/" + std::to_string(i));
    journal.journalAddSources(sources);
    journal.setWriteBehind(true);
    // Each pass queues two changes, 6000 in all, so the queue must write part of itself before the
    // loop ends.
    for (const auto& s : sources) {
        journal.journalAdd(s, "/t" + s);
        journal.journalRemove(s);
    }
    EXPECT_LT(journal.pendingCount(), 6000u);
    const std::vector<JournalEntry> written = onDisk();
    // Fewer than 3000 entries on disk shows that some queued removes were written during the loop.
    EXPECT_LT(written.size(), sources.size()) << "nothing of the wait was written";
    // What was written is a prefix of the changes: the first sources are gone, the rest untouched.
    for (std::size_t i = 0; i < written.size(); ++i)
        EXPECT_EQ(written[i].source, sources[sources.size() - written.size() + i]);
    journal.flush();
    EXPECT_TRUE(onDisk().empty());
}

TEST_F(JournalTest, UserOperationsReachTheDiskAtOnceEvenDuringWriteBehind) {
    journal.setWriteBehind(true);
    journal.journalAdd("/a/0", "/t/0"); // a batch's update: may trail
    journal.journalAddSources({"/a/1"});
    // The user's add wrote the queued batch update with it, so "/a/0" already has its target on
    // disk.
    EXPECT_EQ(onDisk(), (std::vector<JournalEntry>{{"/a/0", "/t/0"}, {"/a/1", ""}}));
    journal.journalRemoveSources({"/a/0"});
    EXPECT_EQ(onDisk(), (std::vector<JournalEntry>{{"/a/1", ""}}));
    journal.journalClearAndSave();
    EXPECT_TRUE(onDisk().empty());
    // The clear leaves nothing queued behind it.
    EXPECT_EQ(journal.pendingCount(), 0u);
}

TEST_F(JournalTest, ConcurrentProcessesLoseNoChange) {
    // Loading first creates the file before the children share it.
    journal.journalLoad();
    constexpr int kPerProcess = 100;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        if (children[c] == 0) {
            // Each child uses its own Journal, so only locking across processes keeps both sets of
            // adds. _exit ends the child without running the parent's test teardown. Write-behind
            // is off, so each add is on disk before it returns.
            Journal mine(path);
            for (int i = 0; i < kPerProcess; ++i)
                mine.journalAdd("/p" + std::to_string(c) + "/f" + std::to_string(i), "");
            ::_exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that crashed or exited with a nonzero status fails the test before the count is
        // checked.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(onDisk().size(), 2u * kPerProcess);
}

TEST_F(JournalTest, AFailedSaveLeavesTheOldJournalWhole) {
    journal.journalAdd("/a/1", "");
    const std::string before = ReadFile(path);
    // An immutable folder refuses the temporary file even to root.
    if (std::system(("chattr +i " + dir.path() + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "chattr is not available here";
    // The save cannot create its temporary file in the frozen folder, so the old journal must
    // survive whole.
    journal.journalAdd("/a/2", "");
    std::system(("chattr -i " + dir.path()).c_str());
    EXPECT_EQ(ReadFile(path), before);
}

TEST_F(JournalTest, SourcesCompareAsExactBytes) {
    // These differ only in case, a leading space or a byte that is not valid UTF-8, and all four
    // stay separate entries.
    journal.journalAddSources({"/d/a.bin", "/d/A.bin", "/d/ a.bin", "/d/caf\xe9.txt"});
    journal.journalAdd("/d/A.bin", "/t/A.bin");
    journal.journalAdd("/d/caf\xe9.txt", "/t/caf\xe9.txt");
    // Removing "/d/a.bin" leaves "/d/A.bin": no case folding.
    journal.journalRemove("/d/a.bin");
    const JournalRecord back = Raw(path);
    EXPECT_TRUE(back.intact);
    EXPECT_EQ(back.entries,
              (std::vector<JournalEntry>{
                  {"/d/A.bin", "/t/A.bin"}, {"/d/ a.bin", ""}, {"/d/caf\xe9.txt", "/t/caf\xe9.txt"}}));
}

TEST_F(JournalTest, EmptyOrMissingFileIsAFreshIntactJournal) {
    // Both a missing file and a zero-byte file must load as intact and empty, with no file set
    // aside.
    for (const bool present : {false, true}) {
        test::TempDir d;
        const std::string p = d.file("transact.vxn");
        if (present)
            test::WriteFile(p, "");
        Journal j(p);
        j.setProblemHandler([this](const std::string& message) { told.push_back(message); });
        const JournalRecord record = j.journalLoad();
        EXPECT_TRUE(record.intact) << present;
        EXPECT_TRUE(record.entries.empty()) << present;
        EXPECT_TRUE(Asides(p).empty()) << present;
    }
    // Neither kind of file sends any message.
    EXPECT_TRUE(told.empty());
}

TEST_F(JournalTest, DamagedJournalIsKeptAsideOnceAndWhatIsSoundIsSavedAfresh) {
    // 52 bytes: sources "", "/a/1", "/a/2" at 18..31, targets "", "/t/1", "" at 32..51.
    const std::string good = Encoded({{"/a/1", "/t/1"}, {"/a/2", ""}});
    // Guards the layout the offsets below rely on; a change to the encoding fails here first.
    ASSERT_EQ(good.size(), 52u);
    std::string largerCount = good, twoDimensions = good;
    // Each case patches a single byte of the good record to get the damage named in its case
    // below; the values are not decoded here.
    largerCount[0] = 5;
    twoDimensions[8] = 2;
    const struct {
        const char* what;
        std::string bytes;
        std::vector<JournalEntry> sound;
    } cases[] = {
        {"cut in the second source", good.substr(0, 29), {{"/a/1", ""}}},
        {"cut in the last target", good.substr(0, 51), {{"/a/1", "/t/1"}, {"/a/2", ""}}},
        {"trailing garbage", good + "junk", {{"/a/1", "/t/1"}, {"/a/2", ""}}},
        {"count larger than the stored elements", largerCount, {{"/a/1", "/t/1"}, {"/a/2", ""}}},
        {"two dimensions", twoDimensions, {}},
        {"a few bytes", "\x01\x02\x03", {}},
    };
    for (const auto& c : cases) {
        test::TempDir d;
        const std::string p = d.file("transact.vxn");
        test::WriteFile(p, c.bytes);
        std::vector<std::string> messages;
        Journal j(p);
        j.setProblemHandler([&](const std::string& message) { messages.push_back(message); });

        // Each case uses its own folder and Journal, so its asides and messages are counted alone.
        const JournalRecord loaded = j.journalLoad();
        EXPECT_FALSE(loaded.intact) << c.what;
        EXPECT_EQ(loaded.entries, c.sound) << c.what;
        const auto asides = Asides(p);
        ASSERT_EQ(asides.size(), 1u) << c.what;
        // The aside keeps the damaged bytes exactly as they were, trailing garbage included.
        EXPECT_EQ(ReadFile(asides[0]), c.bytes) << c.what << ": the damaged file is kept as it was";
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(messages[0],
                  "The list of pending copies " + p + " was damaged; it was kept as " + asides[0]);
        // The journal file itself now holds only the sound entries and decodes as intact.
        const JournalRecord saved = Raw(p);
        EXPECT_TRUE(saved.intact) << c.what;
        EXPECT_EQ(saved.entries, c.sound) << c.what;

        // The fresh journal is sound: nothing more is set aside or told.
        EXPECT_TRUE(j.journalLoad().intact) << c.what;
        EXPECT_EQ(Asides(p).size(), 1u) << c.what;
        EXPECT_EQ(messages.size(), 1u) << c.what;
    }
}

TEST_F(JournalTest, AChangeMeetingADamagedJournalKeepsItAsideFirst) {
    const std::string damaged = Encoded({{"/a/1", ""}, {"/a/2", "/t/2"}}) + "junk";
    test::WriteFile(path, damaged);
    // The add is accepted: the damaged file is set aside first, then one save writes the sound
    // entries followed by the new one.
    EXPECT_TRUE(journal.journalAdd("/a/3", ""));
    const auto asides = Asides(path);
    ASSERT_EQ(asides.size(), 1u);
    EXPECT_EQ(ReadFile(asides[0]), damaged);
    EXPECT_EQ(Raw(path).entries, (std::vector<JournalEntry>{{"/a/1", ""}, {"/a/2", "/t/2"}, {"/a/3", ""}}));
    EXPECT_EQ(told.size(), 1u);
    // Nothing stays queued once the aside and the save succeed.
    EXPECT_TRUE(journal.allSaved());
}

TEST_F(JournalTest, AKeptAsideJournalIsNeverOverwrittenByALaterOne) {
    const std::string first = Encoded({{"/first", ""}}) + "x";
    const std::string second = Encoded({{"/second", ""}}) + "y";
    test::WriteFile(path, first);
    journal.journalLoad();
    // Both asides must get distinct names even with equal time stamps. Their name order is
    // unknown, so the contents are compared sorted.
    test::WriteFile(path, second); // most likely within the same second: the same time stamp
    journal.journalLoad();
    const auto asides = Asides(path);
    ASSERT_EQ(asides.size(), 2u);
    std::vector<std::string> kept{ReadFile(asides[0]), ReadFile(asides[1])};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{first, second}));
    EXPECT_EQ(told.size(), 2u);
}

TEST_F(JournalTest, DamagedJournalThatCannotBeKeptAsideIsLeftAsItIsUntilItCan) {
    const std::string damaged = Encoded({{"/a/1", "/t/1"}}) + "junk";
    test::WriteFile(path, damaged);
    FrozenFolder frozen(dir.path());
    if (!frozen.frozen())
        GTEST_SKIP() << "chattr is not available here";
    // Without an aside the load still reports the sound entries, but as not intact.
    const JournalRecord loaded = journal.journalLoad();
    EXPECT_FALSE(loaded.intact);
    EXPECT_EQ(loaded.entries, (std::vector<JournalEntry>{{"/a/1", "/t/1"}}));
    journal.journalAdd("/a/2", "");
    journal.flush();
    // The file is neither set aside nor overwritten, and the add stays queued.
    EXPECT_EQ(ReadFile(path), damaged);
    EXPECT_EQ(journal.pendingCount(), 1u);
    EXPECT_FALSE(journal.allSaved());
    ASSERT_EQ(told.size(), 1u) << "told once, not at every attempt";
    EXPECT_EQ(told[0],
              "The list of pending copies " + path +
                  " is damaged and can't be kept aside: Operation not permitted; it is left as it is "
                  "(will try again)");

    frozen.thaw();
    // After the thaw, a flush makes the aside, then saves the sound entries with the queued add.
    journal.flush();
    const auto asides = Asides(path);
    ASSERT_EQ(asides.size(), 1u);
    EXPECT_EQ(ReadFile(asides[0]), damaged);
    EXPECT_EQ(Raw(path).entries, (std::vector<JournalEntry>{{"/a/1", "/t/1"}, {"/a/2", ""}}));
    EXPECT_TRUE(journal.allSaved());
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1], "The list of pending copies " + path + " was damaged; it was kept as " + asides[0]);
}

TEST_F(JournalTest, AFailedSaveIsToldOnceAndItsChangesAreWrittenLaterInOrder) {
    // Recovery is tried two ways: an explicit flush, or the next user change, which writes the
    // queue before itself.
    enum class Retry { Flush, NextChange };
    for (const Retry retry : {Retry::Flush, Retry::NextChange}) {
        test::TempDir d;
        const std::string folder = d.file("data");
        const std::string p = folder + "/transact.vxn";
        std::vector<std::string> messages;
        std::vector<std::size_t> pendingWhenTold;
        Journal j(p);
        j.setProblemHandler([&](const std::string& message) {
            messages.push_back(message);
            // The handler calls back into the journal while it is telling, so the journal must
            // allow that re-entry.
            pendingWhenTold.push_back(j.pendingCount()); // may call back into the journal
        });

        // The folder is missing, so every save fails.
        EXPECT_TRUE(j.journalAdd("/a/1", ""));
        j.journalAddSources({"/a/2"});
        j.setWriteBehind(true);
        j.journalAdd("/a/1", "/t/1");
        j.journalRemove("/a/2");
        j.flush();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "Can't save the list of pending copies " + p +
                                   ": No such file or directory (will try again)");
        // At the first failure only the first add was pending.
        EXPECT_EQ(pendingWhenTold[0], 1u);
        // Four changes are pending: the add, the added source, the new target and the remove, with
        // nothing dropped.
        EXPECT_EQ(j.pendingCount(), 4u);
        EXPECT_FALSE(j.allSaved());

        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        std::vector<JournalEntry> expected{{"/a/1", "/t/1"}};
        if (retry == Retry::Flush) {
            j.flush();
        } else {
            j.journalAddSources({"/a/3"});
            expected.push_back({"/a/3", ""});
        }
        // The queue is applied in order, so "/a/2" is gone and "/a/1" carries its target.
        EXPECT_EQ(Raw(p).entries, expected);
        EXPECT_EQ(j.pendingCount(), 0u);
        EXPECT_TRUE(j.allSaved());
        EXPECT_EQ(messages.size(), 1u) << "a recovery is not told";

        // A new run of failures is told again.
        ASSERT_EQ(::rename(folder.c_str(), (folder + ".gone").c_str()), 0);
        j.journalAddSources({"/a/4"});
        EXPECT_EQ(messages.size(), 2u);
        EXPECT_FALSE(j.allSaved());
        ASSERT_EQ(::rename((folder + ".gone").c_str(), folder.c_str()), 0);
    }
}

TEST_F(JournalTest, DestructionWritesWhatAFailedSaveLeftPending) {
    const std::string folder = dir.file("data");
    const std::string p = folder + "/transact.vxn";
    {
        Journal j(p);
        j.setProblemHandler([this](const std::string& message) { told.push_back(message); });
        j.journalAdd("/a/1", "/t/1");
        EXPECT_FALSE(j.allSaved());
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    }
    EXPECT_EQ(Raw(p).entries, (std::vector<JournalEntry>{{"/a/1", "/t/1"}}));
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(JournalTest, PathsTooLongForTheFormatAreRefusedAndTold) {
    journal.journalAdd("/a/1", "");
    // A path of kJournalTextMax + 1 bytes is refused, while one of exactly kJournalTextMax bytes
    // is accepted below.
    const std::string tooLong = "/" + std::string(kJournalTextMax, 'y');
    const std::string longest = "/" + std::string(kJournalTextMax - 1, 'z');
    const std::string refusal =
        "Path too long for the list of pending copies: " + tooLong.substr(0, 80) + "...";
    const struct {
        std::string source, target;
    } cases[] = {{tooLong, ""}, {"/a/2", tooLong}, {tooLong, tooLong}};
    for (const auto& c : cases) {
        told.clear();
        EXPECT_FALSE(journal.journalAdd(c.source, c.target)) << c.source.size() << " " << c.target.size();
        // Each refusal is told every time, unlike failed saves, which are told once per run.
        EXPECT_EQ(told, std::vector<std::string>{refusal});
    }
    EXPECT_TRUE(journal.journalAdd(longest, longest));
    told.clear();
    // Only the path that is too long is dropped. The other two sources are still added, and one
    // message is sent.
    journal.journalAddSources({"/a/3", tooLong, "/a/4"});
    EXPECT_EQ(told, std::vector<std::string>{refusal});

    const JournalRecord back = Raw(path);
    EXPECT_TRUE(back.intact);
    EXPECT_EQ(back.entries,
              (std::vector<JournalEntry>{{"/a/1", ""}, {longest, longest}, {"/a/3", ""}, {"/a/4", ""}}));
}

TEST_F(JournalTest, AJournalPathThatIsNoFileIsNeverReadNorReplaced) {
    enum class Kind { Fifo, Folder, Device };
    for (const Kind kind : {Kind::Fifo, Kind::Folder, Kind::Device}) {
        test::TempDir d;
        const std::string p = d.file("transact.vxn");
        switch (kind) {
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
            break;
        case Kind::Folder:
            ASSERT_EQ(::mkdir(p.c_str(), 0700), 0);
            break;
        case Kind::Device:
            ASSERT_EQ(::symlink("/dev/null", p.c_str()), 0);
            break;
        }
        // In a child, so that a read that blocks (a FIFO without a writer) fails the test instead of
        // stopping it.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(60);
            std::vector<std::string> messages;
            Journal j(p);
            j.setProblemHandler([&](const std::string& message) { messages.push_back(message); });
            const JournalRecord loaded = j.journalLoad();
            j.journalAdd("/a/1", "");
            j.journalAddSources({"/a/2"});
            j.flush();
            // Failures are sent back as bits of the exit status: 1 for the load, 2 for the pending
            // count, 4 for the messages.
            int failed = 0;
            if (!loaded.entries.empty() || loaded.intact)
                failed |= 1;
            // Both changes must stay pending, and nothing may count as saved.
            if (j.pendingCount() != 2 || j.allSaved())
                failed |= 2;
            if (messages !=
                std::vector<std::string>{"The list of pending copies " + p +
                                         " is not a file; it is left as it is and changes to it are "
                                         "not saved"})
                failed |= 4;
            ::_exit(failed);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A killed child has no meaningful exit bits, so the kind is failed and the next kind is
        // tested.
        if (!WIFEXITED(status)) {
            ADD_FAILURE() << static_cast<int>(kind) << ": blocked or crashed";
            continue;
        }
        const int failed = WEXITSTATUS(status);
        EXPECT_EQ(failed & 1, 0) << static_cast<int>(kind)
                                 << ": the load gave entries or claimed a sound file";
        EXPECT_EQ(failed & 2, 0) << static_cast<int>(kind) << ": the changes are not kept pending";
        EXPECT_EQ(failed & 4, 0) << static_cast<int>(kind) << ": not told exactly once";
        struct stat st {};
        // lstat, not stat, so the symlink itself is checked rather than /dev/null.
        ASSERT_EQ(::lstat(p.c_str(), &st), 0);
        switch (kind) {
        case Kind::Fifo:
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
            break;
        case Kind::Folder:
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            break;
        case Kind::Device: {
            char target[64] = {};
            ASSERT_TRUE(S_ISLNK(st.st_mode));
            // readlink adds no terminating NUL. The zeroed buffer and the size minus one leave one
            // in place for EXPECT_STREQ.
            ASSERT_GT(::readlink(p.c_str(), target, sizeof target - 1), 0);
            EXPECT_STREQ(target, "/dev/null");
            break;
        }
        }
        EXPECT_TRUE(Asides(p).empty());
    }
}

TEST_F(JournalTest, LoadRemovesTheTemporariesOfInterruptedSavesAndNothingElse) {
    journal.journalAdd("/a/1", "");
    const struct {
        const char* name;
        mode_t mode;
        bool stale;
    } cases[] = {
        {"transact.vxn.Ab3xYz", 0600, true},  {"transact.vxn.q1W2e3", 0600, true},
        {"transact.vxn.Ab3xY", 0600, false},  {"transact.vxn.Ab3xYz7", 0600, false},
        {"transact.vxn.Ab-xYz", 0600, false}, {"transact.vxnAAb3xYz", 0600, false},
        {"other.vxn.Ab3xYz", 0600, false},    {"transact.vxn.damaged-20261215-104501", 0600, false},
        {"transact.vxn.backup", 0644, false}, // not a private file, as mkostemp makes them
    };
    for (const auto& c : cases) {
        test::WriteFile(dir.file(c.name), "x");
        ASSERT_EQ(::chmod(dir.file(c.name).c_str(), c.mode), 0);
    }
    ASSERT_EQ(::mkdir(dir.file("transact.vxn.Qw3rty").c_str(), 0700), 0);

    // The load still returns the saved entry while removing only the stale temporaries.
    EXPECT_EQ(journal.journalLoad().entries, (std::vector<JournalEntry>{{"/a/1", ""}}));
    for (const auto& c : cases)
        EXPECT_EQ(test::Exists(dir.file(c.name)), !c.stale) << c.name;
    EXPECT_TRUE(test::Exists(dir.file("transact.vxn.Qw3rty")));
    // The lock file beside the journal is kept too.
    EXPECT_TRUE(test::Exists(path + ".lock"));
}

TEST(LockedFile, SyncFolderOfSyncsTheFolderThatHoldsAPath) {
    test::TempDir dir;
    // Only the folder that holds the name must exist, so a name not yet made succeeds.
    EXPECT_TRUE(SyncFolderOf(dir.file("not-made-yet")));
    // A trailing slash makes the temporary folder itself the one to sync.
    EXPECT_TRUE(SyncFolderOf(dir.path() + "/"));
    // Fails when the holding folder does not exist.
    EXPECT_FALSE(SyncFolderOf(dir.file("missing/name")));
    test::WriteFile(dir.file("file"), "");
    // Fails when the holding path is a regular file.
    EXPECT_FALSE(SyncFolderOf(dir.file("file/name"))) << "a file is no folder";
}

TEST_F(JournalTest, AnUnreadableJournalIsKeptAsideOrElseLeftAsItIs) {
    // Root reads every file: the journal is made unreadable to an ordinary user, who runs the journal
    // in a child process.
    constexpr uid_t kNobody = 65534;
    const std::string good = Encoded({{"/a/1", "/t/1"}});
    for (const bool folderWritable : {true, false}) {
        test::TempDir d;
        const std::string p = d.file("transact.vxn");
        if (::geteuid() == 0) {
            // The folder is given to the unprivileged user so that the child can write in it after
            // dropping root.
            ASSERT_EQ(::chown(d.path().c_str(), kNobody, kNobody), 0);
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(60);
            if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
                ::_exit(64);
            test::WriteFile(p, good);
            // With folderWritable false, the folder becomes 0500, which blocks both the aside and
            // the fresh save.
            if (::chmod(p.c_str(), 0) != 0 || (!folderWritable && ::chmod(d.path().c_str(), 0500) != 0))
                ::_exit(64);
            int failed = 0;
            {
                std::vector<std::string> messages;
                Journal j(p);
                j.setProblemHandler([&](const std::string& message) { messages.push_back(message); });
                const JournalRecord loaded = j.journalLoad();
                j.journalAdd("/a/2", "");
                j.flush();
                if (!loaded.entries.empty() || loaded.intact)
                    failed |= 1;
                const auto asides = Asides(p);
                if (folderWritable) {
                    // An unreadable file is set aside whole, even though its contents were never
                    // read.
                    if (asides.size() != 1 ||
                        messages != std::vector<std::string>{"The list of pending copies " + p +
                                                             " could not be read (Permission denied); it was "
                                                             "kept as " +
                                                             asides[0]})
                        failed |= 2;
                    // The fresh journal holds only the new add, because the old entries could not
                    // be read.
                    if (!j.allSaved() || Raw(p).entries != std::vector<JournalEntry>{{"/a/2", ""}})
                        failed |= 4;
                } else {
                    if (!asides.empty() || messages != std::vector<std::string>{
                                                           "The list of pending copies " + p +
                                                           " is unreadable (Permission denied) and can't be "
                                                           "kept aside: Permission denied; it is left as it "
                                                           "is (will try again)"})
                        failed |= 2;
                    // The add stays queued because no save is possible.
                    if (j.pendingCount() != 1 || j.allSaved())
                        failed |= 4;
                }
            }
            ::_exit(failed);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << folderWritable;
        const int failed = WEXITSTATUS(status);
        ASSERT_NE(failed, 64) << "could not set up the unreadable journal";
        EXPECT_EQ(failed & 1, 0) << folderWritable << ": the load gave entries or claimed a sound file";
        EXPECT_EQ(failed & 2, 0) << folderWritable << ": not told as expected";
        EXPECT_EQ(failed & 4, 0) << folderWritable << ": the changes were not kept or not saved";
        // Whatever happened, the unreadable journal is still there, byte for byte.
        ASSERT_EQ(::chmod(d.path().c_str(), 0700), 0);
        const auto asides = Asides(p);
        // The bytes to check are in the aside if one was made, otherwise still at the journal
        // path.
        const std::string kept = folderWritable && !asides.empty() ? asides[0] : p;
        // The mode is restored so that the file can be read back; its bytes must be unchanged.
        ASSERT_EQ(::chmod(kept.c_str(), 0600), 0);
        EXPECT_EQ(ReadFile(kept), good) << folderWritable;
    }
}

TEST_F(JournalTest, EachUserOperationIsOneSaveAndAnEmptyOneNone) {
    std::vector<std::string> many;
    for (int i = 0; i < 2000; ++i)
        many.push_back("/many/f" + std::to_string(i));
    const struct {
        const char* name;
        std::function<void()> operation;
        std::uint64_t saves;
    } cases[] = {
        {"add many", [&] { journal.journalAddSources(many); }, 1},
        {"add one", [&] { journal.journalAdd("/one", ""); }, 1},
        {"add a present one", [&] { journal.journalAdd("/one", ""); }, 0},
        {"remove many",
         [&] {
             // Removes the first 500 of the 2000 sources in one save.
             journal.journalRemoveSources({many.begin(), many.begin() + 500});
         },
         1},
        {"remove an unknown one", [&] { journal.journalRemove("/unknown"); }, 0},
        {"remove one", [&] { journal.journalRemove("/one"); }, 1},
        {"clear", [&] { journal.journalClearAndSave(); }, 1},
    };
    // Loading first keeps whatever the first load does out of the counted operations.
    journal.journalLoad();
    for (const auto& c : cases) {
        const std::uint64_t before = journal.saveCount();
        c.operation();
        EXPECT_EQ(journal.saveCount() - before, c.saves) << c.name;
    }
    // The final clear leaves the file empty.
    EXPECT_TRUE(onDisk().empty());
}

namespace {

// One step of a run of journal operations, made the same way on two journals.
struct Step {
    // Add and Remove read only paths[0], and target matters only for Add; the other kinds ignore
    // paths.
    enum class Kind { Add, AddSources, Remove, RemoveSources, Clear, Behind, NotBehind, FlushIfDue } kind;
    std::vector<std::string> paths;
    std::string target;
};

// Applies one step. Add and Remove index paths[0], so steps of those kinds must carry at least one
// path.
void Make(Journal& j, const Step& s) {
    switch (s.kind) {
    case Step::Kind::Add:
        j.journalAdd(s.paths[0], s.target);
        break;
    case Step::Kind::AddSources:
        j.journalAddSources(s.paths);
        break;
    case Step::Kind::Remove:
        j.journalRemove(s.paths[0]);
        break;
    case Step::Kind::RemoveSources:
        j.journalRemoveSources(s.paths);
        break;
    case Step::Kind::Clear:
        j.journalClearAndSave();
        break;
    case Step::Kind::Behind:
        j.setWriteBehind(true);
        break;
    case Step::Kind::NotBehind:
        j.setWriteBehind(false);
        break;
    case Step::Kind::FlushIfDue:
        j.flushIfDue();
        break;
    }
}

} // namespace

TEST_F(JournalTest, TheBackgroundWriterLeavesTheFileAsSavesAtOnceDo) {
    using K = Step::Kind;
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"user operations",
         {{K::AddSources, {"/a", "/b", "/c", "/d"}, ""},
          {K::Remove, {"/b"}, ""},
          {K::Add, {"/e"}, ""},
          {K::RemoveSources, {"/a", "/zz"}, ""},
          {K::AddSources, {"/b", "/c"}, ""}}},
        {"a batch between user operations",
         {{K::AddSources, {"/a", "/b", "/c"}, ""},
          {K::Behind, {}, ""},
          {K::Add, {"/a"}, "/t/a"},
          {K::Remove, {"/a"}, ""},
          {K::Add, {"/b"}, "/t/b"},
          {K::FlushIfDue, {}, ""},
          {K::AddSources, {"/d"}, ""},
          {K::Add, {"/b"}, "/t/other"},
          {K::Remove, {"/c"}, ""},
          {K::NotBehind, {}, ""},
          {K::Add, {"/c"}, ""}}},
        {"a clear in the middle",
         {{K::AddSources, {"/a", "/b"}, ""},
          {K::Behind, {}, ""},
          {K::Add, {"/a"}, "/t/a"},
          {K::Clear, {}, ""},
          {K::Add, {"/b"}, "/t/b"},
          {K::AddSources, {"/a"}, ""},
          {K::NotBehind, {}, ""}}},
    };
    for (const auto& c : cases) {
        test::TempDir d;
        Journal atOnce(d.file("at-once.vxn"));
        Journal queued(d.file("queued.vxn"));
        // Only `queued` hands its saves to the background writer; `atOnce` writes at each call.
        queued.setBackgroundWriter(true);
        for (const Step& s : c.steps) {
            Make(atOnce, s);
            Make(queued, s);
        }
        // flush() waits for the writer, so the files can then be compared byte for byte.
        queued.flush();
        EXPECT_TRUE(queued.allSaved()) << c.name;
        EXPECT_EQ(queued.pendingCount(), 0u) << c.name;
        EXPECT_EQ(ReadFile(d.file("queued.vxn")), ReadFile(d.file("at-once.vxn"))) << c.name;
        // A non-empty result keeps the comparison from passing on two empty files.
        EXPECT_FALSE(Raw(d.file("queued.vxn")).entries.empty()) << c.name;
    }
}

TEST_F(JournalTest, TheBackgroundWriterPutsWhatIsQueuedMeanwhileIntoOneSave) {
    journal.setBackgroundWriter(true);
    journal.journalAddSources({"/first"});
    journal.flush();
    const std::uint64_t before = journal.saveCount();
    std::future<void> operations;
    {
        // Another process's read-modify-write holds the file: the writer waits for it.
        FileLock other(path + ".lock");
        ASSERT_TRUE(other.held());
        // The operations run on another thread, so a call that blocked on the lock would show as a
        // timeout instead of hanging the test.
        operations = std::async(std::launch::async, [this] {
            journal.journalAddSources({"/a"});
            journal.journalAddSources({"/b", "/c"});
            journal.journalRemoveSources({"/first"});
            journal.journalAdd("/d", "");
            journal.journalRemove("/b");
            journal.journalClearAndSave();
            journal.journalAddSources({"/e", "/f"});
        });
        // The callers only queue: none of them waits for the file.
        ASSERT_EQ(operations.wait_for(std::chrono::seconds(60)), std::future_status::ready)
            << "an operation waited for the disk";
        // While the lock is held, the file still shows only the state before the operations.
        EXPECT_EQ(Raw(path).entries, (std::vector<JournalEntry>{{"/first", ""}}));
        EXPECT_FALSE(journal.allSaved());
    }
    journal.flush();
    // The clear followed by the last add leaves "/e" and "/f".
    EXPECT_EQ(Raw(path).entries, (std::vector<JournalEntry>{{"/e", ""}, {"/f", ""}}));
    // The save the writer had begun, and one for everything queued behind it.
    EXPECT_GE(journal.saveCount() - before, 1u);
    EXPECT_LE(journal.saveCount() - before, 2u);
    EXPECT_TRUE(journal.allSaved());
}

TEST_F(JournalTest, ABatchUpdateWaitsUntilTheUsersAddIsOnDisk) {
    journal.setBackgroundWriter(true);
    journal.journalLoad();
    std::future<std::vector<JournalEntry>> seenByTheBatch;
    {
        FileLock other(path + ".lock");
        ASSERT_TRUE(other.held());
        // The add is queued, but the writer cannot take the lock to save it.
        journal.journalAddSources({"/a/1"}); // queued: the writer waits for the lock
        journal.setWriteBehind(true);
        // The batch's update before it copies /a/1, from another thread, as the window's batch does;
        // what it sees on disk as soon as the update returns.
        seenByTheBatch = std::async(std::launch::async, [this] {
            journal.journalAdd("/a/1", "/t/1");
            return Raw(path).entries;
        });
        // Long enough for an update that does not wait to return while the lock is still held.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_EQ(seenByTheBatch.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    // What the batch saw has "/a/1" on disk with an empty target: its own update was still queued
    // behind.
    EXPECT_EQ(seenByTheBatch.get(), (std::vector<JournalEntry>{{"/a/1", ""}}))
        << "the copy could start before its entry was on disk";
    journal.setWriteBehind(false);
    journal.flush();
    // Turning write-behind off and flushing writes the batch's target.
    EXPECT_EQ(Raw(path).entries, (std::vector<JournalEntry>{{"/a/1", "/t/1"}}));
}

TEST_F(JournalTest, TheBackgroundWritersFailedSaveIsToldOnceKeptInOrderAndWrittenLater) {
    const std::string folder = dir.file("data");
    const std::string p = folder + "/transact.vxn";
    std::vector<std::string> messages;
    std::mutex messagesMutex;
    {
        Journal j(p);
        j.setProblemHandler([&](const std::string& message) {
            // The background writer tells from its own thread, so the messages are guarded by a
            // mutex.
            std::lock_guard guard(messagesMutex);
            messages.push_back(message);
        });
        j.setBackgroundWriter(true);
        // The folder is missing, so every save fails.
        j.journalAddSources({"/a/1", "/a/2"});
        j.setWriteBehind(true);
        j.journalAdd("/a/1", "/t/1");
        j.journalRemove("/a/2");
        j.flush();
        {
            std::lock_guard guard(messagesMutex);
            ASSERT_EQ(messages.size(), 1u) << "told at once, before flush() returns, and once only";
            EXPECT_EQ(messages[0], "Can't save the list of pending copies " + p +
                                       ": No such file or directory (will try again)");
        }
        EXPECT_FALSE(j.allSaved());
        // All four changes stay queued, in order, after the failed save.
        EXPECT_EQ(j.pendingCount(), 4u);

        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        // Queued behind the failed changes, so it is written by the same flush that writes them.
        j.journalAdd("/a/3", "/t/3"); // behind: waits for the next flush
        j.flush();
        EXPECT_TRUE(j.allSaved());
        EXPECT_EQ(Raw(p).entries, (std::vector<JournalEntry>{{"/a/1", "/t/1"}, {"/a/3", "/t/3"}}));

        // What a new failure leaves queued is written when the writer stops.
        ASSERT_EQ(::rename(folder.c_str(), (folder + ".gone").c_str()), 0);
        // A new run of failures, which sends the second message.
        j.journalAddSources({"/a/4"});
        j.flush();
        EXPECT_FALSE(j.allSaved());
        ASSERT_EQ(::rename((folder + ".gone").c_str(), folder.c_str()), 0);
        // Stopping the writer writes what is queued now that the folder is back, so everything
        // counts as saved.
        j.setBackgroundWriter(false);
        EXPECT_TRUE(j.allSaved());
        EXPECT_EQ(Raw(p).entries,
                  (std::vector<JournalEntry>{{"/a/1", "/t/1"}, {"/a/3", "/t/3"}, {"/a/4", ""}}));
        j.setBackgroundWriter(true);
        j.journalRemoveSources({"/a/1"});
    } // the destructor stops the writer and writes what is queued
    // The destructor saved the last remove, leaving "/a/3" and "/a/4".
    EXPECT_EQ(Raw(p).entries, (std::vector<JournalEntry>{{"/a/3", "/t/3"}, {"/a/4", ""}}));
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(JournalTest, AJournalLargerThanTheReadLimitKeepsItsFileAndEveryEntry) {
    std::vector<JournalEntry> entries;
    for (int i = 0; i < 200; ++i)
        entries.push_back(
            {"/source/folder/" + std::to_string(i), i % 2 ? "/target/folder/" + std::to_string(i) : ""});
    const std::string before = Encoded(entries);
    const std::size_t limit = 4096;
    // Guards that the file really exceeds the limit the Journal is given.
    ASSERT_GT(before.size(), limit);
    test::WriteFile(path, before);
    struct stat st1 {};
    ASSERT_EQ(::stat(path.c_str(), &st1), 0);

    std::vector<std::string> messages;
    {
        // The options hold the largest number of bytes read and a clock; `{}` keeps the default
        // clock.
        Journal small(path, {limit, {}});
        small.setProblemHandler([&](const std::string& message) { messages.push_back(message); });
        const JournalRecord loaded = small.journalLoad();
        EXPECT_TRUE(loaded.entries.empty());
        // The file is not read at all, so the load has no entries and is not intact.
        EXPECT_FALSE(loaded.intact);
        small.journalAdd("/a/new", "");
        small.journalRemove("/source/folder/0");
        small.journalAddSources({"/a/other"});
        small.journalRemoveSources({"/source/folder/1"});
        small.journalClearAndSave();
        small.flush();
        // All five changes, the clear included, stay queued, and no save is even tried.
        EXPECT_EQ(small.pendingCount(), 5u);
        EXPECT_FALSE(small.allSaved());
        EXPECT_EQ(small.saveCount(), 0u);
        // A second load neither reads the file nor sends a second message.
        small.journalLoad(); // still not read, and not told again
    }
    EXPECT_EQ(messages, std::vector<std::string>{"The list of pending copies " + path + " is larger (" +
                                                 std::to_string(before.size()) +
                                                 " bytes) than the 4096 bytes read at most; it is left as "
                                                 "it is and changes to it are not saved"});
    struct stat st2 {};
    ASSERT_EQ(::stat(path.c_str(), &st2), 0);
    // The same inode and the same bytes show the file was left in place.
    EXPECT_EQ(st1.st_ino, st2.st_ino) << "the file was replaced";
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_TRUE(Asides(path).empty());
    // Read with a limit it fits: every entry is there, the file sound.
    const JournalRecord all = Journal(path, {before.size(), {}}).journalLoad();
    EXPECT_TRUE(all.intact);
    EXPECT_EQ(all.entries, entries);
}

TEST_F(JournalTest, NoSaveWritesAFileLargerThanTheReadLimit) {
    const std::size_t limit = 4096;
    std::vector<std::string> many;
    for (int i = 0; i < 400; ++i)
        many.push_back("/many/f" + std::to_string(i));
    std::vector<std::string> messages;
    Journal small(path, {limit, {}});
    small.setProblemHandler([&](const std::string& message) { messages.push_back(message); });
    small.journalAddSources({"/kept"});
    const std::string before = ReadFile(path);

    // Saving all 400 sources would exceed the limit, so the save is refused and the file is left
    // as it was.
    small.journalAddSources(many);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(
        messages[0].rfind("Can't save the list of pending copies " + path + ": it would be larger (", 0), 0u)
        << messages[0];
    EXPECT_NE(messages[0].find(" bytes) than the 4096 bytes read at most (will try again)"),
              std::string::npos)
        << messages[0];
    EXPECT_EQ(ReadFile(path), before);
    // The pending count goes up by one per source: all 400 stay queued.
    EXPECT_EQ(small.pendingCount(), many.size());

    // Once what is queued fits again, all of it is written in order.
    small.journalRemoveSources({many.begin() + 10, many.end()});
    EXPECT_TRUE(small.allSaved());
    EXPECT_LE(static_cast<std::size_t>(FileSize(path)), limit);
    std::vector<JournalEntry> expected{{"/kept", ""}};
    for (int i = 0; i < 10; ++i)
        expected.push_back({many[static_cast<std::size_t>(i)], ""});
    // "/kept" comes first, then the first ten sources, in order.
    EXPECT_EQ(Raw(path).entries, expected);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(JournalTest, WriteBehindSavesAreSpacedByTheJournalsSize) {
    // A batch of 20 s on a clock of the test's own, a file done every 50 ms, flushIfDue at every
    // 500 ms as the tick calls it. Long paths that stay in the list make the file large.
    const auto batch = std::chrono::seconds(20);
    const auto perFile = std::chrono::milliseconds(50);
    const auto tick = std::chrono::milliseconds(500);
    const struct {
        const char* what;
        int stayingEntries; // of 60,000 bytes each
    } cases[] = {
        {"a small journal: a save a second", 0},
        {"a journal of about 4.8 MB: a save every 2.3 s", 80},
    };
    for (const auto& c : cases) {
        test::TempDir d;
        const std::string p = d.file("transact.vxn");
        std::chrono::steady_clock::time_point now{};
        // The journal reads the test's `now` as its clock, so time moves only where the loop moves
        // it.
        Journal j(p, {kJournalMaxFileBytes, [&] { return now; }});
        std::vector<std::string> staying, done;
        for (int i = 0; i < c.stayingEntries; ++i)
            staying.push_back("/big/" + std::to_string(i) + std::string(60000, 'x'));
        // The batch is 20 s of 50 ms files, which makes 400 small sources.
        for (int i = 0; i < batch / perFile; ++i)
            done.push_back("/small/" + std::to_string(i));
        j.journalAddSources(staying);
        j.journalAddSources(done);
        const std::size_t size = static_cast<std::size_t>(FileSize(p));
        const std::uint64_t before = j.saveCount();

        j.setWriteBehind(true);
        auto nextTick = now + tick;
        for (const auto& s : done) {
            j.journalRemove(s);
            now += perFile;
            // flushIfDue runs at every tenth file, like the 500 ms tick.
            if (now >= nextTick) {
                j.flushIfDue();
                nextTick += tick;
            }
        }
        const std::uint64_t saves = j.saveCount() - before;
        // Never sooner than a second, nor than the file's size at the rate; never later than that
        // and a tick, so that the batch's progress still reaches the disk.
        using Seconds = std::chrono::duration<double>;
        // Example: for the small journal the spacing is 1 s. That allows at most 1 + 20 / 1 = 21
        // saves and needs at least 20 / 1.55 - 1, about 11.9.
        const double spacing = std::max(1.0, static_cast<double>(size) / kJournalWriteBehindRate);
        const double batchSeconds = Seconds(batch).count();
        EXPECT_LE(saves, 1 + batchSeconds / spacing) << c.what;
        EXPECT_GE(saves, batchSeconds / (spacing + Seconds(tick + perFile).count()) - 1) << c.what;
        j.setWriteBehind(false);
        // Turning write-behind off writes the rest of the queue, leaving only the entries that
        // stay.
        EXPECT_EQ(Raw(p).entries.size(), staying.size()) << c.what;
    }
}

TEST(DefaultJournalPath, FollowsTheDataFolderAndMakesMissingLevelsPrivate) {
    // "T" stands for the test's own folder; nullptr for an unset variable.
    const struct {
        const char* xdgDataHome;
        const char* home;
        const char* journal;
        std::vector<const char*> privateLevels;
    } cases[] = {
        {"T/x/y", "T/h", "T/x/y/VxN/transact.vxn", {"T/x", "T/x/y", "T/x/y/VxN"}},
        {nullptr, "T/h", "T/h/.local/share/VxN/transact.vxn", {"T/h", "T/h/.local", "T/h/.local/share/VxN"}},
        {"relative", "T/h", "T/h/.local/share/VxN/transact.vxn", {"T/h/.local/share"}},
        {"", "T/h", "T/h/.local/share/VxN/transact.vxn", {"T/h/.local/share/VxN"}},
        {nullptr, nullptr, "./VxN/transact.vxn", {"T/VxN"}},
        {"T/", nullptr, "T//VxN/transact.vxn", {"T/VxN"}},
    };
    const auto saved = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto put = [](const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    };
    const std::optional<std::string> oldXdg = saved("XDG_DATA_HOME"), oldHome = saved("HOME");
    char oldCwd[4096];
    ASSERT_NE(::getcwd(oldCwd, sizeof oldCwd), nullptr);
    // Under umask 022, a folder made with the default mode would come out 0755, so 0700 can only
    // come from the mode the code sets.
    const mode_t oldMask = ::umask(022);

    for (const auto& c : cases) {
        test::TempDir dir;
        const auto inDir = [&](const char* text) -> std::optional<std::string> {
            if (!text)
                return std::nullopt;
            const std::string s = text;
            // Only a leading "T" is replaced with the temporary folder. "relative" and "" pass
            // unchanged, and nullptr leaves the variable unset.
            return s.rfind("T", 0) == 0 ? dir.path() + s.substr(1) : s;
        };
        put("XDG_DATA_HOME", inDir(c.xdgDataHome));
        put("HOME", inDir(c.home));
        ASSERT_EQ(::chdir(dir.path().c_str()), 0);
        EXPECT_EQ(DefaultJournalPath(), *inDir(c.journal));
        for (const char* level : c.privateLevels) {
            struct stat st {};
            ASSERT_EQ(::stat(inDir(level)->c_str(), &st), 0) << level;
            EXPECT_TRUE(S_ISDIR(st.st_mode)) << level;
            EXPECT_EQ(st.st_mode & 07777, 0700u) << level;
        }
        // The working folder is restored after each case, before its TempDir is removed.
        ASSERT_EQ(::chdir(oldCwd), 0);
    }
    ::umask(oldMask);
    put("XDG_DATA_HOME", oldXdg);
    put("HOME", oldHome);
}

TEST(DefaultJournalPath, LeavesAnExistingFolderAsItIs) {
    test::TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("VxN").c_str(), 0755), 0);
    // The explicit chmod makes the mode 0755 whatever the umask is.
    ASSERT_EQ(::chmod(dir.file("VxN").c_str(), 0755), 0);
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> saved = oldXdg ? std::optional<std::string>(oldXdg) : std::nullopt;
    ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    EXPECT_EQ(DefaultJournalPath(), dir.path() + "/VxN/transact.vxn");
    if (saved)
        ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("VxN").c_str(), &st), 0);
    // The existing folder keeps 0755: only the levels DefaultJournalPath makes are made private.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
}
