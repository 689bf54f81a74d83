#include "engine/copy/copysession.h"
#include "engine/copy/treecopy.h"
#include "tests/engine/copyfixture.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vxn {
namespace {

using test::ReadFile;
using test::WriteFile;

void SetTime(const std::string& path, long seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 250}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

class TreeCopyTest : public test::CopyFixture {
  protected:
    std::string tree = src + "/photos";

    // A camera's tree: nested and empty folders, a link, a name that is not UTF-8, a private
    // folder, each with its own date.
    void makeTree() {
        ASSERT_EQ(::mkdir(tree.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((tree + "/2020").c_str(), 0750), 0);
        ASSERT_EQ(::mkdir((tree + "/2020/empty").c_str(), 0700), 0);
        WriteFile(tree + "/2020/img.raw", test::RandomBytes(300000, 5));
        WriteFile(tree + "/caf\xE9.txt", "latin-1");
        ASSERT_EQ(::chmod((tree + "/caf\xE9.txt").c_str(), 0640), 0);
        ASSERT_EQ(::symlink("2020/img.raw", (tree + "/latest").c_str()), 0);
        SetTime(tree + "/latest", 1500000000);
        SetTime(tree + "/2020/img.raw", 1600000000);
        SetTime(tree + "/caf\xE9.txt", 1600000100);
        SetTime(tree + "/2020/empty", 1600000200);
        SetTime(tree + "/2020", 1600000300);
        SetTime(tree, 1600000400);
    }
    FileOutcome copyTree(EntryId id) {
        session.clearStop();
        const FileOutcome outcome = session.copyOneFile(tree, dst + "/photos", id);
        session.commitCompleted();
        return outcome;
    }
    bool reported(const std::string& start) const {
        return std::any_of(host.messages.begin(), host.messages.end(),
                           [&](const std::string& m) { return m.rfind(start, 0) == 0; });
    }
};

TEST_F(TreeCopyTest, ATreeIsCopiedWholeWithLinksModesAndTimesAndItsEntryLeaves) {
    makeTree();
    ASSERT_EQ(::mkfifo((tree + "/pipe").c_str(), 0644), 0);
    SetTime(tree, 1600000400);
    const EntryId id = host.addEntry(tree);
    const FileOutcome outcome = copyTree(id);
    EXPECT_EQ(outcome.end, CopyEnd::Copied);
    EXPECT_TRUE(reported(tree + "/pipe is a FIFO, skipping"));
    // Its files go by their paths below the folder it was sent from.
    EXPECT_TRUE(reported("photos/2020/img.raw..."));
    ASSERT_EQ(::unlink((tree + "/pipe").c_str()), 0);
    SetTime(tree, 1600000400); // the FIFO's removal moved it on
    EXPECT_EQ(test::TreeListing(dst + "/photos"), test::TreeListing(tree));
    EXPECT_TRUE(host.entry(id).removed);
    EXPECT_EQ(session.summary().copied, 3); // two files and the link
    EXPECT_EQ(session.summary().folders, 3);
    EXPECT_EQ(session.summary().skipped, 1);
    EXPECT_EQ(FormatBatchSummary(session.summary()),
              "Done: 3 files in 3 folders copied, 1 skipped, 0 failed, 0 pending");
    for (const auto& e : journal.journalLoad().entries)
        ADD_FAILURE() << "left in the journal: " << e.source;
}

TEST_F(TreeCopyTest, ACompleteTreeIsRecognisedAndNotCopiedAgain) {
    makeTree();
    copyTree(host.addEntry(tree));
    host.messages.clear();
    // Its copy's file gets a new inode number if it is written again.
    struct stat before {};
    ASSERT_EQ(::stat((dst + "/photos/2020/img.raw").c_str(), &before), 0);
    EXPECT_EQ(copyTree(host.addEntry(tree)).end, CopyEnd::Copied);
    struct stat after {};
    ASSERT_EQ(::stat((dst + "/photos/2020/img.raw").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_FALSE(reported("img.raw")) << "no line of a copy";
    EXPECT_EQ(test::TreeListing(dst + "/photos"), test::TreeListing(tree));
}

// A copy killed after its rename but before its journal record went leaves the record: the next
// copy of the tree finds the file complete and takes the record away.
TEST_F(TreeCopyTest, ACompleteFilesLeftOverJournalRecordGoes) {
    makeTree();
    copyTree(host.addEntry(tree));
    const std::string file = tree + "/2020/img.raw";
    journal.journalAdd(file, dst + "/photos/2020/img.raw");
    session.setStartedTargets({{file, dst + "/photos/2020/img.raw"}});
    copyTree(host.addEntry(tree));
    session.commitCompleted();
    journal.flush();
    for (const auto& e : journal.journalLoad().entries)
        EXPECT_NE(e.source, file) << "the record of a complete file stayed";
}

// The batch counted the folder's entry alone; the tree's files and bytes join its totals as they
// are counted, and each file copied is done.
TEST_F(TreeCopyTest, TheTreesFilesAndBytesJoinTheBatchsProgress) {
    makeTree();
    BatchProgress& progress = session.batchProgress();
    progress.begin(1, 0, Clock::now());
    progress.startFile(0);
    copyTree(host.addEntry(tree));
    EXPECT_EQ(progress.totalFiles(), 1 + 2);
    EXPECT_EQ(progress.totalBytes(), 300000 + 7);
    EXPECT_EQ(progress.filesDone(), 2);
    EXPECT_EQ(progress.bytesDone(), 300000 + 7);
}

TEST_F(TreeCopyTest, AFolderIsNeverCopiedIntoItself) {
    makeTree();
    const EntryId id = host.addEntry(tree);
    session.clearStop();
    const FileOutcome outcome = session.copyOneFile(tree, tree + "/2020/photos", id);
    EXPECT_EQ(outcome.end, CopyEnd::Failed);
    EXPECT_EQ(outcome.why, CopyFailure::IntoItself);
    EXPECT_TRUE(reported("Can't copy a folder into itself: " + tree + "/2020/photos is inside " + tree));
    EXPECT_FALSE(test::Exists(tree + "/2020/photos"));
    EXPECT_FALSE(host.entry(id).checked);
}

// A name of the other kind in the target (a file where a folder goes, a folder where a file goes)
// fails that part with a line and is left as it is; the rest of the tree is copied.
TEST_F(TreeCopyTest, ANameOfTheOtherKindInTheTargetIsLeftAloneAndTheRestIsCopied) {
    makeTree();
    ASSERT_EQ(::mkdir((dst + "/photos").c_str(), 0755), 0);
    WriteFile(dst + "/photos/2020", "the user's file");
    ASSERT_EQ(::mkdir((dst + "/photos/caf\xE9.txt").c_str(), 0755), 0);
    const EntryId id = host.addEntry(tree);
    const FileOutcome outcome = copyTree(id);
    EXPECT_EQ(outcome.end, CopyEnd::Failed);
    EXPECT_EQ(outcome.why, CopyFailure::PartOfTree);
    EXPECT_TRUE(reported("Can't copy folder " + tree + "/2020: " + dst +
                         "/photos/2020 is there and is not a folder"));
    EXPECT_TRUE(reported("Can't copy " + tree + "/caf\xE9.txt: " + dst + "/photos/caf\xE9.txt is a folder"));
    EXPECT_EQ(ReadFile(dst + "/photos/2020"), "the user's file");
    EXPECT_TRUE(test::Exists(dst + "/photos/latest"));
    EXPECT_EQ(session.summary().failed, 2);
    EXPECT_FALSE(host.entry(id).checked);
    EXPECT_FALSE(host.entry(id).removed);
}

} // namespace
} // namespace vxn
