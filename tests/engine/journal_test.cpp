#include "engine/journal.h"

#include "tempdir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vxn;
using test::FileSize;
using test::ReadFile;

namespace {

class JournalTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string path = dir.file("transact.vxn");
    Journal journal{path};

    std::vector<JournalEntry> onDisk() { return Journal(path).JournalLoad().entries; }
};

} // namespace

TEST_F(JournalTest, FirstLoadCreatesAnEmptyFile)
{
    EXPECT_TRUE(journal.JournalLoad().entries.empty());
    EXPECT_EQ(FileSize(path), 0);
}

TEST_F(JournalTest, AddKeepsOrderAndFillsAnEmptyTargetOnce)
{
    journal.JournalAdd("/a/one", "");
    journal.JournalAdd("/a/two", "");
    journal.JournalAdd("/a/one", "/t/one");
    journal.JournalAdd("/a/one", "/t/other"); // a stored target stays
    EXPECT_EQ(onDisk(), (std::vector<JournalEntry>{{"/a/one", "/t/one"}, {"/a/two", ""}}));
}

TEST_F(JournalTest, AddOfAPresentSourceWithTargetLeavesTheFileUntouched)
{
    journal.JournalAdd("/a/one", "/t/one");
    const std::string before = ReadFile(path);
    struct stat st1 {};
    ::stat(path.c_str(), &st1);
    journal.JournalAdd(" /A/ONE ", "/t/two");
    struct stat st2 {};
    ::stat(path.c_str(), &st2);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(st1.st_ino, st2.st_ino) << "the file was rewritten";
}

TEST_F(JournalTest, RemoveOfTheFirstOfThreeKeepsTheOthersInOrder)
{
    journal.JournalAdd("/a/1", "/t/1");
    journal.JournalAdd("/a/2", "/t/2");
    journal.JournalAdd("/a/3", "");
    journal.JournalRemove("/A/1");
    EXPECT_EQ(onDisk(), (std::vector<JournalEntry>{{"/a/2", "/t/2"}, {"/a/3", ""}}));
    journal.JournalRemove("/a/2");
    journal.JournalRemove("/a/3");
    EXPECT_EQ(FileSize(path), 32);
}

TEST_F(JournalTest, RemoveOfAnUnknownOrEmptySourceWritesNothing)
{
    journal.JournalAdd("/a/1", "");
    struct stat st1 {}, st2 {};
    ::stat(path.c_str(), &st1);
    journal.JournalRemove("/a/unknown");
    journal.JournalRemove("");
    ::stat(path.c_str(), &st2);
    EXPECT_EQ(st1.st_ino, st2.st_ino);
}

TEST_F(JournalTest, ClearWritesThe32ByteEmptyRecordAndKeepsReserved)
{
    JournalRecord seeded;
    seeded.reserved = 77;
    seeded.entries = {{"/x", ""}};
    const auto bytes = EncodeJournal(seeded);
    test::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    journal.JournalClearAndSave();
    EXPECT_EQ(FileSize(path), 32);
    EXPECT_EQ(journal.JournalLoad().reserved, 77);
}

TEST_F(JournalTest, ManySourcesAreOneSaveAndDuplicatesCollapse)
{
    std::vector<std::string> sources;
    for (int i = 0; i < 30000; ++i)
        sources.push_back("/data/file" + std::to_string(i));
    sources.push_back("/DATA/FILE7");
    journal.JournalAddSources(sources);
    const auto entries = onDisk();
    ASSERT_EQ(entries.size(), 30000u);
    EXPECT_EQ(entries[29999].source, "/data/file29999");
    journal.JournalRemoveSources({"/data/file0", "/data/file29999"});
    EXPECT_EQ(onDisk().size(), 29998u);
}

TEST_F(JournalTest, WriteBehindHoldsChangesUntilFlushedInOrder)
{
    journal.JournalAdd("/a/1", "");
    journal.setWriteBehind(true);
    journal.JournalAdd("/a/1", "/t/1");
    journal.JournalRemove("/a/1");
    journal.JournalAdd("/a/1", "/t/again");
    EXPECT_EQ(onDisk(), (std::vector<JournalEntry>{{"/a/1", ""}}));
    EXPECT_EQ(journal.pendingCount(), 3u);
    journal.flushIfDue(); // younger than a second: stays queued
    EXPECT_EQ(journal.pendingCount(), 3u);
    journal.flush();
    EXPECT_EQ(onDisk(), (std::vector<JournalEntry>{{"/a/1", "/t/again"}}));
}

TEST_F(JournalTest, UserOperationsReachTheDiskAtOnceEvenDuringWriteBehind)
{
    journal.setWriteBehind(true);
    journal.JournalAdd("/a/0", "/t/0"); // a batch's update: may trail
    journal.JournalAddSources({"/a/1"});
    EXPECT_EQ(onDisk(), (std::vector<JournalEntry>{{"/a/0", "/t/0"}, {"/a/1", ""}}));
    journal.JournalRemoveSources({"/a/0"});
    EXPECT_EQ(onDisk(), (std::vector<JournalEntry>{{"/a/1", ""}}));
    journal.JournalClearAndSave();
    EXPECT_TRUE(onDisk().empty());
    EXPECT_EQ(journal.pendingCount(), 0u);
}

TEST_F(JournalTest, ConcurrentProcessesLoseNoChange)
{
    journal.JournalLoad();
    constexpr int kPerProcess = 100;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        if (children[c] == 0) {
            Journal mine(path);
            for (int i = 0; i < kPerProcess; ++i)
                mine.JournalAdd("/p" + std::to_string(c) + "/f" + std::to_string(i), "");
            ::_exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(onDisk().size(), 2u * kPerProcess);
}

TEST_F(JournalTest, AFailedSaveLeavesTheOldJournalWhole)
{
    journal.JournalAdd("/a/1", "");
    const std::string before = ReadFile(path);
    // An immutable folder refuses the temporary file even to root.
    if (std::system(("chattr +i " + dir.path() + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "chattr is not available here";
    journal.JournalAdd("/a/2", "");
    std::system(("chattr -i " + dir.path()).c_str());
    EXPECT_EQ(ReadFile(path), before);
}
