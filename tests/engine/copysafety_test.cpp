// What a copy must never do on Linux: follow links out of the target folder, replace a read-only
// file, touch files before the user answers, fight another copier over one target, or call a file
// copied that a vanished or changing source could not give whole.

#include "engine/copy/copybatch.h"
#include "engine/copy/copysession.h"
#include "engine/io/targetlock.h"
#include "engine/journal/journal.h"
#include "tests/engine/copyfixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace vxn;
using test::Exists;
using test::RandomBytes;
using test::ReadFile;
using test::WriteFile;

namespace {

class CopySafetyTest : public test::CopyFixture {};

} // namespace

// The target and an older partial file both exist when the question comes. onAsk checks from
// inside the question that neither has been touched yet. Only after the Rewrite answer is the
// target replaced and the partial gone.
TEST_F(CopySafetyTest, NothingIsRenamedOrDeletedBeforeTheAnswer) {
    WriteFile(src + "/q", "new content");
    WriteFile(dst + "/q", "the user's file");
    writePartial("q", "an older partial");
    host.onAsk = [&] {
        EXPECT_EQ(ReadFile(dst + "/q"), "the user's file");
        EXPECT_EQ(ReadFile(partial("q")), "an older partial");
    };
    host.answers = {{ConflictDecision::Rewrite, ApplyToAllChoice::None}};
    copy("q");
    ASSERT_EQ(host.questions.size(), 1u);
    // The question names the target path. Its size, 15, is the length of "the user's file", not of
    // the 16-byte "an older partial", so the question describes the existing target rather than
    // the partial.
    EXPECT_EQ(host.questions[0].partialPath, dst + "/q") << "the question names the file that is there";
    EXPECT_EQ(host.questions[0].partialSize, 15);
    EXPECT_EQ(ReadFile(dst + "/q"), "new content");
    EXPECT_FALSE(Exists(partial("q")));
}

// requestStop runs inside onAsk, while the question is still open, so the Rewrite answer that
// follows must change nothing. The target keeps its text, no partial file appears, and the entry
// stays checked for a later run.
TEST_F(CopySafetyTest, AStopWhileTheQuestionWaitsLeavesEverythingAsItWas) {
    WriteFile(src + "/q", "new content");
    WriteFile(dst + "/q", "the user's file");
    host.onAsk = [&] { session.requestStop(); };
    host.answers = {{ConflictDecision::Rewrite, ApplyToAllChoice::None}};
    const EntryId id = copy("q");
    EXPECT_EQ(host.messages.back(), "Copying has been interrupted!");
    EXPECT_TRUE(host.entry(id).checked);
    EXPECT_EQ(ReadFile(dst + "/q"), "the user's file");
    EXPECT_FALSE(Exists(partial("q")));
}

// Each case leaves a 0444 file holding "keep me", either at the target name or at the partial
// name. It is marked with test::MarkAsCopyOf against the source, and then answered with Rewrite or
// Resume.
TEST_F(CopySafetyTest, AFileTheUserMayNotWriteIsNeverReplaced) {
    const struct {
        const char* what;
        ConflictDecision decision;
        bool partialOnly;
    } cases[] = {
        {"rewrite of a read-only target", ConflictDecision::Rewrite, false},
        {"resume of a read-only target", ConflictDecision::Resume, false},
        {"resume of a read-only partial file", ConflictDecision::Resume, true},
    };
    // One 5000-byte source serves all three cases. Each round unlinks its read-only file at the
    // end so the next round starts without it.
    WriteFile(src + "/ro", RandomBytes(5000, 3));
    for (const auto& c : cases) {
        const std::string existing = c.partialOnly ? partial("ro") : dst + "/ro";
        WriteFile(existing, "keep me");
        test::MarkAsCopyOf(existing, src + "/ro");
        ASSERT_EQ(::chmod(existing.c_str(), 0444), 0);
        host.messages.clear();
        host.answers = {{c.decision, ApplyToAllChoice::None}};
        const EntryId id = copy("ro");
        // A refusal is a file-level failure: the message names the protected path, its content is
        // unchanged, the entry is unchecked, the journal keeps the file, and the batch is not
        // stopped.
        EXPECT_EQ(host.messages.back(), "Can't write to " + existing) << c.what;
        EXPECT_EQ(ReadFile(existing), "keep me") << c.what;
        // A partial file exists afterwards only in the case that put one there, so a refused
        // target never gains a partial beside it.
        EXPECT_EQ(Exists(partial("ro")), c.partialOnly) << c.what;
        EXPECT_FALSE(host.entry(id).checked) << c.what;
        EXPECT_TRUE(inJournal("ro")) << c.what;
        EXPECT_FALSE(session.stopRequested()) << c.what;
        ::unlink(existing.c_str());
    }
}

// Four rounds: a link at the partial name or at the target name, each answered with Resume or
// Rewrite. Every round rewrites outside.txt and makes a fresh symlink pointing at it.
TEST_F(CopySafetyTest, LinksAtThePartialOrTargetNameAreNeverFollowed) {
    const std::string outside = dir.file("outside.txt");
    WriteFile(src + "/l", RandomBytes(3000, 4));
    for (const bool atPartial : {true, false}) {
        for (const auto decision : {ConflictDecision::Resume, ConflictDecision::Rewrite}) {
            WriteFile(outside, "outside the target folder");
            const std::string link = atPartial ? partial("l") : dst + "/l";
            ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
            host.messages.clear();
            host.answers = {{decision, ApplyToAllChoice::None}};
            copy("l");
            const std::string what = std::string(atPartial ? "partial" : "target") +
                                     (decision == ConflictDecision::Resume ? ", resume" : ", rewrite");
            EXPECT_EQ(host.messages.back(), "Can't write to " + link) << what;
            EXPECT_EQ(ReadFile(outside), "outside the target folder") << what;
            struct stat st {};
            // lstat does not follow the link, so this checks that the name is still the symlink
            // itself and was not replaced by a regular file.
            EXPECT_TRUE(::lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << what;
            ::unlink(link.c_str());
        }
    }
}

// The target A.bin lies in the source folder next to a.bin. On a case-sensitive file system these
// are two files, so the copy must not be refused as a copy onto itself, and both names end up
// holding "lower".
TEST_F(CopySafetyTest, NamesThatDifferOnlyInCaseAreTwoFiles) {
    WriteFile(src + "/a.bin", "lower");
    const std::string upper = src + "/A.bin";
    copyTo("a.bin", upper);
    EXPECT_EQ(host.messages.back(), "File copied!");
    EXPECT_EQ(ReadFile(upper), "lower");
    EXPECT_EQ(ReadFile(src + "/a.bin"), "lower");
}

TEST_F(CopySafetyTest, ASecondCopierMeetsATargetInUseAndTouchesNothing) {
    // The first copier waits at its question about an existing target; a second one, answering
    // Rewrite for everything, must neither write, rename nor delete anything of that target.
    const std::string data = RandomBytes(200000, 5);
    WriteFile(src + "/t", data);
    WriteFile(dst + "/t", data.substr(0, 70000));
    // The second session shares the journal with the first but has its own host and queue. With
    // DefaultAction::Rewrite it answers conflicts without asking.
    test::ScriptedHost otherHost{&journal};
    CopySession other(otherHost, otherHost.queue);
    other.setDefaultAction(DefaultAction::Rewrite);
    EntryId otherId = kNoEntry;
    // The whole second copy runs inside the first copier's question, while the first still holds
    // the target. The checks inside confirm the 70000-byte prefix is untouched and no partial was
    // made.
    host.onAsk = [&] {
        otherId = otherHost.addEntry(src + "/t");
        other.copyOneFile(src + "/t", dst + "/t", otherId);
        other.commitCompleted();
        EXPECT_EQ(ReadFile(dst + "/t"), data.substr(0, 70000));
        EXPECT_FALSE(Exists(partial("t")));
    };
    host.answers = {{ConflictDecision::Resume, ApplyToAllChoice::None}};
    copy("t");
    ASSERT_FALSE(otherHost.messages.empty());
    EXPECT_EQ(otherHost.messages.back(), "File " + dst + "/t is in use by another copy, skipping!");
    EXPECT_FALSE(otherHost.entry(otherId).checked);
    // After the first copier resumes, the target holds all 200000 source bytes, so the second
    // copier's attempt left nothing behind that the first had to undo.
    EXPECT_EQ(ReadFile(dst + "/t"), data);

    // Once the first is done, the claim is gone.
    TargetLock lock;
    // Held means this fresh TargetLock obtained the claim, which shows the first session released
    // it when it finished.
    EXPECT_EQ(lock.tryLock(dst + "/t"), TargetLock::Result::Held);
}

TEST_F(CopySafetyTest, AFinishedSmallFileKeepsItsTargetClaimedUntilItHasItsName) {
    WriteFile(src + "/s", "small");
    const EntryId id = host.addEntry(src + "/s");
    session.copyOneFile(src + "/s", dst + "/s", id);
    TargetLock lock;
    // copyOneFile has returned, but the small file still sits under its partial name. Another
    // TargetLock sees InUse until commitCompleted renames it.
    EXPECT_EQ(lock.tryLock(dst + "/s"), TargetLock::Result::InUse) << "still waiting for its sync and rename";
    session.commitCompleted();
    EXPECT_EQ(lock.tryLock(dst + "/s"), TargetLock::Result::Held);
    EXPECT_EQ(ReadFile(dst + "/s"), "small");
}

TEST_F(CopySafetyTest, ASourceThatGoesAwayStopsTheBatchInsteadOfBecomingZeros) {
    // badFrom is 153700, 100 bytes into block 300 of 512-byte blocks. For a gone source the bad
    // range runs to 2^40, so every read from there on fails. The bad-spot case covers a single
    // byte.
    const std::int64_t badFrom = 512 * 300 + 100;
    const struct {
        const char* what;
        int error;
        bool removeSource; // the source's name is gone too when the reads fail
        bool gone;
    } cases[] = {
        {"network mount lost", ENOTCONN, false, true},
        {"device removed", ENODEV, false, true},
        {"stale handle", ESTALE, false, true},
        {"I/O error and the file cannot be found", EIO, true, true},
        {"I/O error on a source still there: a bad spot", EIO, false, false},
    };
    int round = 0;
    for (const auto& c : cases) {
        const std::string name = "g" + std::to_string(round++);
        const std::string data = RandomBytes(512 * 600, 7);
        WriteFile(src + "/" + name, data);
        test::FaultyIo faulty;
        faulty.setReadError(c.error);
        faulty.addBadRange(badFrom, c.gone ? 1LL << 40 : badFrom + 1);
        test::ScriptedHost h{&journal};
        CopySession s(h, h.queue, &faulty);
        const std::string source = src + "/" + name;
        // Turn 2 is the first checkpoint. Only the case marked removeSource unlinks the source
        // there, while the session still has it open.
        h.onYield = [&](int turn) {
            if (turn == 2 && c.removeSource) // the first checkpoint, with the source open
                ::unlink(source.c_str());
        };
        const EntryId id = h.addEntry(source);
        journal.journalAdd(source, dst + "/" + name);
        s.copyOneFile(source, dst + "/" + name, id);
        s.commitCompleted();
        // A single bad byte on a source that still exists is rescued like any damaged block, so
        // the file counts as copied and the batch is not stopped.
        if (!c.gone) {
            EXPECT_EQ(h.messages.back(), "File copied!") << c.what;
            EXPECT_FALSE(s.stopRequested()) << c.what;
            continue;
        }
        // A gone source stops the batch and keeps the errno from the failed read. The entry stays
        // checked and the journal keeps the file. No target is made.
        EXPECT_EQ(h.messages.back(), "File " + source + " is no longer available!") << c.what;
        EXPECT_TRUE(s.stopRequested()) << c.what;
        EXPECT_EQ(s.lastCopyError(), c.error) << c.what;
        EXPECT_TRUE(h.entry(id).checked) << c.what;
        EXPECT_TRUE(inJournal(name)) << c.what;
        EXPECT_FALSE(Exists(dst + "/" + name)) << c.what;
        // The partial file is cut at 153600 = 512 * 300, the start of the block holding badFrom.
        // No zeros stand in for the bytes that could not be read.
        EXPECT_EQ(ReadFile(partial(name)), data.substr(0, 512 * 300))
            << c.what << ": cut after the last good block";
    }
}

// The change happens at the second yield turn: the source is cut to 1000 bytes, grown by 4 bytes,
// or replaced by a renamed file of the same 307200-byte size. The last case shows a change is
// found even when the size stays the same.
TEST_F(CopySafetyTest, ASourceThatChangesDuringTheCopyIsNotCalledCopied) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> change;
    } cases[] = {
        {"cut shorter", [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 1000), 0); }},
        {"grown",
         [](const std::string& p) {
             const int fd = ::open(p.c_str(), O_WRONLY | O_APPEND);
             ASSERT_EQ(::write(fd, "more", 4), 4);
             ::close(fd);
         }},
        {"replaced",
         [this](const std::string& p) {
             WriteFile(dir.file("new"), RandomBytes(512 * 600, 99));
             ASSERT_EQ(::rename(dir.file("new").c_str(), p.c_str()), 0);
         }},
    };
    int round = 0;
    for (const auto& c : cases) {
        const std::string name = "c" + std::to_string(round++);
        const std::string source = src + "/" + name;
        WriteFile(source, RandomBytes(512 * 600, 8));
        host.messages.clear();
        host.onYield = [&](int turn) {
            if (turn == 2)
                c.change(source);
        };
        // The turn counter restarts so that turn 2 falls within this file's copy rather than
        // continuing from the previous round.
        host.turns = 0;
        const EntryId id = copy(name);
        EXPECT_EQ(host.messages.back(), "File " + source + " changed while being copied!") << c.what;
        EXPECT_FALSE(Exists(dst + "/" + name)) << c.what;
        EXPECT_TRUE(Exists(partial(name))) << c.what;
        EXPECT_TRUE(inJournal(name)) << c.what;
        EXPECT_FALSE(host.entry(id).checked) << c.what;
        // A changed source is a failed file: the partial and the journal entry are kept and the
        // entry is unchecked, but the batch is not stopped.
        EXPECT_FALSE(session.stopRequested()) << c.what << ": the batch goes on";
    }
}

// A non-empty folder at the target name makes every rename onto it fail. The small file's rename
// happens only in commitCompleted, so the failure shows there.
TEST_F(CopySafetyTest, ARenameThatFailsIsAFailedFileAndTheBatchGoesOn) {
    WriteFile(src + "/n", "small");
    ::mkdir((dst + "/n").c_str(), 0755); // a folder in the way, not empty: no rename can replace it
    WriteFile(dst + "/n/inside", "x");
    const EntryId id = host.addEntry(src + "/n");
    journal.journalAdd(src + "/n", dst + "/n");
    session.copyOneFile(src + "/n", dst + "/n", id);
    session.commitCompleted();
    // The failed rename is reported instead of "File copied!". The entry is neither checked nor
    // removed, the batch goes on, and the partial keeps its data for another try.
    EXPECT_EQ(host.messages.back(), "Can't rename " + partial("n") + " to " + dst + "/n!");
    EXPECT_EQ(std::count(host.messages.begin(), host.messages.end(), "File copied!"), 0);
    EXPECT_FALSE(host.entry(id).checked);
    EXPECT_FALSE(host.entry(id).removed);
    EXPECT_FALSE(session.stopRequested());
    EXPECT_TRUE(inJournal("n"));
    EXPECT_EQ(ReadFile(partial("n")), "small");
}

TEST_F(CopySafetyTest, ARenameThatFailsForALargeCopyFinishedAloneIsAFailedFileToo) {
    // From 64 MiB a copy is synced and renamed on its own, not with a commit group.
    const std::string data((65 << 20) + 1, 'n');
    WriteFile(src + "/large", data);
    ::mkdir((dst + "/large").c_str(), 0755);
    WriteFile(dst + "/large/inside", "x");
    const EntryId id = host.addEntry(src + "/large");
    journal.journalAdd(src + "/large", dst + "/large");
    session.copyOneFile(src + "/large", dst + "/large", id);
    // The rename failure is counted in summary().failed, and the folder in the way keeps its file
    // untouched.
    EXPECT_EQ(host.messages.back(), "Can't rename " + partial("large") + " to " + dst + "/large!");
    EXPECT_FALSE(host.entry(id).checked);
    EXPECT_FALSE(host.entry(id).removed);
    EXPECT_EQ(session.summary().failed, 1);
    EXPECT_FALSE(session.stopRequested());
    EXPECT_TRUE(inJournal("large"));
    EXPECT_TRUE(ReadFile(partial("large")) == data);
    EXPECT_EQ(ReadFile(dst + "/large/inside"), "x");
}
