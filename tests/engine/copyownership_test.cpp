// What is this program's and what is the user's: partial files and maps are ours only when marked,
// names that meet in one batch are refused before anything is copied, claims cover every name a
// copy uses, unfinished copies stay private, and a resume continues only what it started.

#include "engine/copy/commitqueue.h"
#include "engine/copy/copybatch.h"
#include "engine/copy/copysession.h"
#include "engine/copy/namecollisions.h"
#include "engine/io/copymark.h"
#include "engine/io/namefold.h"
#include "engine/io/targetlock.h"
#include "engine/io/uniquefd.h"
#include "engine/journal/journal.h"
#include "tests/engine/copyfixture.h"

#include <algorithm>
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

class OwnershipTest : public test::CopyFixture {
  protected:
    // A batch of src/names into dst, as one Copy press makes it.
    void runBatch(const std::vector<std::string>& names) {
        for (const auto& name : names) {
            journal.journalAddSources({src + "/" + name});
            host.addEntry(src + "/" + name);
        }
        CopyBatch batch(session, dst);
        RunBatch(batch, session);
    }
    bool reported(const std::string& text) const {
        return std::find(host.messages.begin(), host.messages.end(), text) != host.messages.end();
    }
    static unsigned ModeOf(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
};

} // namespace

// --- names: a file is ours only when it says so -------------------------------------------------

TEST_F(OwnershipTest, AFileNamedLikeAnotherFilesPartialIsNeverTakenForIt) {
    // "x.vx" is a file of the user's. In one batch its copy would hold the name that the copy of "x"
    // writes into; in a later batch it is there under that name, unmarked.
    const struct {
        const char* what;
        std::size_t size; // small files wait for a shared sync, large ones are finished alone
        DefaultAction action;
        bool sameBatch;
    } cases[] = {
        {"small files, one batch", 3000, DefaultAction::Ask, true},
        {"large files, one batch", (64 << 20) + 10, DefaultAction::Rewrite, true},
        {"a later batch that rewrites", 3000, DefaultAction::Rewrite, false},
        {"a later batch that resumes", 3000, DefaultAction::Resume, false},
        {"a later batch that asks", 3000, DefaultAction::Ask, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir fresh;
        src = fresh.file("src");
        dst = fresh.file("dst");
        ::mkdir(src.c_str(), 0755);
        ::mkdir(dst.c_str(), 0755);
        const std::string userFile = RandomBytes(c.size, 1);
        const std::string other = RandomBytes(c.size, 2);
        WriteFile(src + "/x.vx", userFile);
        WriteFile(src + "/x", other);
        host.messages.clear();
        session.setDefaultAction(c.action);
        if (c.sameBatch) {
            runBatch({"x.vx", "x"});
        } else {
            runBatch({"x.vx"});
            host.messages.clear();
            runBatch({"x"});
        }
        EXPECT_TRUE(ReadFile(dst + "/x.vx") == userFile) << "the copy of x.vx was overwritten or moved";
        EXPECT_FALSE(Exists(dst + "/x"));
        // Only the copy of x.vx (in the same batch) is told copied, and no line claims x was.
        EXPECT_EQ(
            std::count_if(host.messages.begin(), host.messages.end(),
                          [](const std::string& m) { return m.find("File copied!") != std::string::npos; }),
            c.sameBatch ? 1 : 0);
        EXPECT_FALSE(reported("x: File copied!"));
        EXPECT_GE(session.summary().failed, 1);
        const std::string line = c.sameBatch
                                     ? "Can't copy " + src + "/x: its unfinished copy would be named " + dst +
                                           "/x.vx, the target of " + src + "/x.vx, skipping!"
                                     : "Can't copy to " + dst + "/x: " + dst +
                                           "/x.vx is not an unfinished copy made by this program, skipping!";
        EXPECT_TRUE(reported(line)) << line;
    }
}

TEST_F(OwnershipTest, InTheOtherOrderBothFilesAreCopied) {
    WriteFile(src + "/y", "plain");
    WriteFile(src + "/y.vx", "named like a partial file");
    runBatch({"y", "y.vx"});
    EXPECT_EQ(ReadFile(dst + "/y"), "plain");
    EXPECT_EQ(ReadFile(dst + "/y.vx"), "named like a partial file");
    EXPECT_EQ(session.summary().copied, 2);
}

TEST_F(OwnershipTest, APartialFileCarriesTheMarkWhileUnfinishedAndTheCopyDoesNot) {
    const std::string data = RandomBytes(3 << 20, 3);
    WriteFile(src + "/m", data);
    CopyMark during;
    host.onYield = [&](int turn) {
        if (turn == 3) {
            during = ReadCopyMark(partial("m"));
            session.requestStop();
        }
    };
    copy("m");
    ASSERT_EQ(during.state, CopyMark::State::Marked);
    ASSERT_TRUE(during.source.has_value());
    EXPECT_EQ(during.source->size, std::int64_t(data.size()));
    EXPECT_EQ(ReadCopyMark(partial("m")).state, CopyMark::State::Marked) << "kept for the resume";

    host.onYield = {};
    session.setDefaultAction(DefaultAction::Resume);
    copy("m");
    EXPECT_TRUE(ReadFile(dst + "/m") == data);
    EXPECT_EQ(ReadCopyMark(dst + "/m").state, CopyMark::State::Unmarked) << "the finished copy is the user's";
}

TEST(NameCollisions, OnlyANameAnEarlierTargetHoldsCollides) {
    const struct {
        const char* what;
        std::vector<std::string> targets;
        std::vector<std::size_t> refused;
    } cases[] = {
        {"x.vx before x", {"/d/x.vx", "/d/x"}, {1}},
        {"x before x.vx", {"/d/x", "/d/x.vx"}, {}},
        {"a map's name", {"/d/y.vxmap", "/d/y"}, {1}},
        {"other folders", {"/d/x.vx", "/e/x"}, {}},
        {"a chain", {"/d/x.vx.vx", "/d/x.vx", "/d/x"}, {1}},
        {"no collision", {"/d/a", "/d/b", "/d/a.txt"}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::size_t> refused;
        for (const NameCollision& n : FindNameCollisions(c.targets))
            refused.push_back(n.index);
        EXPECT_EQ(refused, c.refused) << c.what;
    }
}

// --- claims --------------------------------------------------------------------------------------

TEST(ClaimName, CoversEveryNameACopyUsesAndCaseWhereTheFolderIgnoresIt) {
    const struct {
        std::string name;
        bool fold;
        std::string claim;
    } cases[] = {
        {"x", false, "x"},
        {"x.vx", false, "x"},
        {"x.vxmap", false, "x"},
        {"x.vx.vx.vxmap", false, "x"},
        {"X.VX", false, "X.VX"},
        {"X.VX", true, "x"},
        {"Ärger.TXT.vx", true, "ärger.txt"},
        {".vx", false, ".vx"},
        {"a.vxm", false, "a.vxm"},
        {"\xff\xfeZ.vx", true, "\xff\xfez"}, // not UTF-8: the bytes stay
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClaimNameOf(c.name, c.fold), c.claim) << c.name;
    EXPECT_EQ(FoldCase("ÉCOLE Straße ΣΑΣ"), "école straße σασ");
}

TEST_F(OwnershipTest, AClaimCoversTheTargetsPartialAndMapNames) {
    TargetLock first;
    ASSERT_EQ(first.tryLock(dst + "/x"), TargetLock::Result::Held);
    for (const char* name : {"x", "x.vx", "x.vxmap", "x.vx.vx"}) {
        TargetLock other;
        EXPECT_EQ(other.tryLock(dst + "/" + name), TargetLock::Result::InUse) << name;
    }
    TargetLock unrelated;
    EXPECT_EQ(unrelated.tryLock(dst + "/y"), TargetLock::Result::Held);
    EXPECT_TRUE(Exists(dst + "/" + kClaimFileName)) << "kept in the target folder itself";
}

TEST_F(OwnershipTest, TheClaimFileGoesWithTheLastClaim) {
    {
        TargetLock a;
        TargetLock b;
        ASSERT_EQ(a.tryLock(dst + "/a"), TargetLock::Result::Held);
        ASSERT_EQ(b.tryLock(dst + "/b"), TargetLock::Result::Held);
        a.release();
        EXPECT_TRUE(Exists(dst + "/" + kClaimFileName)) << "b still uses it";
    }
    EXPECT_FALSE(Exists(dst + "/" + kClaimFileName));
    // One made again works as the first did.
    TargetLock again;
    EXPECT_EQ(again.tryLock(dst + "/a"), TargetLock::Result::Held);
}

// A claim file a killed copier left goes when a folder's copy ends without a claim of its own; one
// that a claim uses, or that holds something, stays.
TEST_F(OwnershipTest, AnUnusedClaimFileGoesAndAUsedOneStays) {
    const std::string claims = dst + "/" + kClaimFileName;
    WriteFile(claims, "");
    RemoveUnusedClaimFile(dst);
    EXPECT_FALSE(Exists(claims));

    TargetLock held;
    ASSERT_EQ(held.tryLock(dst + "/a"), TargetLock::Result::Held);
    RemoveUnusedClaimFile(dst);
    EXPECT_TRUE(Exists(claims)) << "this process's claim uses it";
    held.release();
    EXPECT_FALSE(Exists(claims));

    WriteFile(claims, "not a claim file");
    RemoveUnusedClaimFile(dst);
    EXPECT_EQ(ReadFile(claims), "not a claim file");
}

// A finished small file waits for its group's sync with its target claimed; the claim ends when
// the file has its name, not when the batch hears of it, and a file that could not be named keeps
// its claim until then.
TEST_F(OwnershipTest, AWaitingFileKeepsItsClaimUntilItHasItsName) {
    const auto queued = [&](const std::string& name) {
        CommitQueue::Item item;
        item.source = src + "/" + name;
        item.partial = dst + "/" + name + ".vx";
        item.target = dst + "/" + name;
        WriteFile(item.partial, "data of " + name);
        item.size = std::int64_t(ReadFile(item.partial).size());
        EXPECT_EQ(item.lock.tryLock(item.target), TargetLock::Result::Held);
        item.fd = UniqueFd(::open(item.partial.c_str(), O_RDWR | O_CLOEXEC));
        struct stat st {};
        ::fstat(item.fd.get(), &st);
        item.device = std::uint64_t(st.st_dev);
        return item;
    };
    // "b" cannot be named: a folder with something in it holds its name.
    ASSERT_EQ(::mkdir((dst + "/b").c_str(), 0755), 0);
    WriteFile(dst + "/b/inside", "x");
    CommitQueue queue;
    queue.add(queued("a"));
    queue.add(queued("b"));
    TargetLock other;
    EXPECT_EQ(other.tryLock(dst + "/a"), TargetLock::Result::InUse) << "claimed while it waits";

    const std::vector<CommitQueue::Outcome> done = queue.commit();
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].error, 0);
    EXPECT_EQ(ReadFile(dst + "/a"), "data of a");
    EXPECT_EQ(other.tryLock(dst + "/a"), TargetLock::Result::Held) << "free once named";
    EXPECT_TRUE(done[1].renameFailed);
    EXPECT_EQ(other.tryLock(dst + "/b"), TargetLock::Result::InUse) << "still claimed: not named";
}

TEST_F(OwnershipTest, AClaimThatCannotBeTakenStopsTheFile) {
    WriteFile(src + "/c", "data");
    // Something that is no claim file holds the claim file's name.
    ASSERT_EQ(::mkdir((dst + "/" + kClaimFileName).c_str(), 0755), 0);
    const EntryId id = copy("c");
    EXPECT_EQ(host.messages.back(), "Can't claim " + dst + "/c for this copy (Is a directory), skipping!");
    EXPECT_FALSE(Exists(dst + "/c"));
    EXPECT_FALSE(Exists(partial("c")));
    EXPECT_FALSE(host.entry(id).checked);
}

// --- private until complete ----------------------------------------------------------------------

TEST_F(OwnershipTest, AnUnfinishedCopyIsPrivateAndTheFinishedOneGetsTheSourcesMode) {
    const std::string data = RandomBytes(3 << 20, 4);
    WriteFile(src + "/p", data);
    ASSERT_EQ(::chmod((src + "/p").c_str(), 0640), 0);
    io.addBadRange(4096, 4097); // so that a map is written too
    unsigned whileCopying = 0;
    unsigned mapWhileCopying = 0;
    host.onYield = [&](int turn) {
        if (turn == 3) {
            whileCopying = ModeOf(partial("p"));
            mapWhileCopying = ModeOf(dst + "/p.vxmap");
            session.requestStop();
        }
    };
    const mode_t old = ::umask(022);
    copy("p");
    ::umask(old);
    EXPECT_EQ(whileCopying, 0600u);
    EXPECT_EQ(mapWhileCopying, 0600u);
    EXPECT_EQ(ModeOf(partial("p")), 0600u) << "after the stop";

    host.onYield = {};
    session.setDefaultAction(DefaultAction::Resume);
    copy("p");
    ASSERT_TRUE(Exists(dst + "/p"));
    EXPECT_EQ(ModeOf(dst + "/p"), 0640u);
    EXPECT_EQ(ModeOf(dst + "/p.vxmap"), 0640u);
}

TEST_F(OwnershipTest, AResumedOlderPartialThatOthersCouldReadBecomesPrivate) {
    const std::string data = RandomBytes(200000, 5);
    WriteFile(src + "/o", data);
    writePartial("o", data.substr(0, 50000));
    ASSERT_EQ(::chmod(partial("o").c_str(), 0644), 0);
    unsigned during = 0;
    host.onYield = [&](int) { during = ModeOf(partial("o")); }; // the last turn is inside the copy
    session.setDefaultAction(DefaultAction::Resume);
    copy("o");
    EXPECT_EQ(during, 0600u);
    EXPECT_TRUE(ReadFile(dst + "/o") == data);
}

// --- a resume continues only what it started -----------------------------------------------------

TEST_F(OwnershipTest, AResumeOntoAWholeTargetComparesAllOfIt) {
    const std::string data = RandomBytes(3 << 20, 6);
    WriteFile(src + "/t", data);
    const struct {
        const char* what;
        std::int64_t differAt; // -1: a true start
        std::size_t size;
        bool resumed;
    } cases[] = {
        {"the same size, a difference in the first MiB", 100, data.size(), false},
        {"shorter, a difference in its first block", 10, 2 << 20, false},
        {"a true start", -1, 2 << 20, true},
        {"a whole, equal copy", -1, data.size(), true},
    };
    session.setDefaultAction(DefaultAction::Resume);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string existing = data.substr(0, c.size);
        if (c.differAt >= 0)
            existing[std::size_t(c.differAt)] ^= 0x55;
        WriteFile(dst + "/t", existing);
        host.messages.clear();
        copy("t");
        if (c.resumed) {
            EXPECT_TRUE(ReadFile(dst + "/t") == data);
            EXPECT_EQ(host.messages.back(), "File copied!");
        } else {
            EXPECT_TRUE(ReadFile(dst + "/t") == existing) << "the user's file changed";
            EXPECT_EQ(host.messages.back(),
                      "Not resuming " + dst + "/t: it differs from " + src + "/t, skipping!");
        }
        EXPECT_FALSE(Exists(partial("t")));
    }
}

TEST_F(OwnershipTest, APartialFileWhoseSourceChangedSinceItBeganIsNotResumed) {
    const std::string data = RandomBytes(400000, 7);
    WriteFile(src + "/s", data);
    writePartial("s", data.substr(0, 100000));
    // The same bytes where the check looks, but the source is not the one the copy began with.
    const struct timespec later[2] = {{UTIME_OMIT, 0}, {2000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (src + "/s").c_str(), later, 0), 0);

    host.answers = {{ConflictDecision::Resume, ApplyToAllChoice::None}};
    copy("s");
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_NE(host.questions[0].resumeRefusal.find("The source has changed since this copy was started"),
              std::string::npos)
        << host.questions[0].resumeRefusal;
    EXPECT_EQ(ReadFile(partial("s")), data.substr(0, 100000));
    EXPECT_FALSE(Exists(dst + "/s"));

    // Rewritten, it is a copy of the source as it is now.
    host.answers = {{ConflictDecision::Rewrite, ApplyToAllChoice::None}};
    copy("s");
    EXPECT_TRUE(ReadFile(dst + "/s") == data);
}

// --- report lines name their file ----------------------------------------------------------------

TEST_F(OwnershipTest, FileCopiedNamesItsFileWheneverAnotherFilesLineCameBetween) {
    WriteFile(src + "/small.bin", RandomBytes(3000, 8));
    // Finished alone (its damage is mapped), while the small one waits for its shared sync.
    WriteFile(src + "/big.bin", RandomBytes(300 * 4096, 9));
    io.addBadRange(100 * 4096, 100 * 4096 + 1);
    session.setBlockSize(4096);
    runBatch({"small.bin", "big.bin"});
    std::vector<std::string> ends;
    std::string previous;
    for (const auto& m : host.messages) {
        if (m.find("File copied!") != std::string::npos)
            ends.push_back(m == "File copied!" ? previous + " / File copied!" : m);
        previous = m;
    }
    // A bare line follows a line of its own file; otherwise it carries the name.
    for (const auto& e : ends) {
        EXPECT_TRUE(e.rfind("small.bin: ", 0) == 0 || e.rfind("big.bin: ", 0) == 0 ||
                    e.find("written as zeros / File copied!") != std::string::npos)
            << e;
    }
    EXPECT_EQ(ends.size(), 2u);
    EXPECT_TRUE(std::find(ends.begin(), ends.end(), "small.bin: File copied!") != ends.end());
}

// The batch looks at each source once, when it counts them; the file its copy opens is the one
// compared with the target, so a name that came to lead to the target since is still refused.
TEST_F(OwnershipTest, ASourceThatCameToBeTheTargetAfterTheCountIsNotCopiedOntoIt) {
    WriteFile(src + "/a", "the source when counted");
    WriteFile(dst + "/a", "the user's only copy");
    journal.journalAddSources({src + "/a"});
    const EntryId id = host.addEntry(src + "/a");
    session.setDefaultAction(DefaultAction::Rewrite);
    CopyBatch batch(session, dst);
    const std::optional<CopyBatch::FileJob> job = batch.next();
    ASSERT_TRUE(job);
    EXPECT_TRUE(job->plainFile);
    // Between the count and the copy the source's name comes to lead to the target itself.
    ASSERT_EQ(::unlink((src + "/a").c_str()), 0);
    ASSERT_EQ(::link((dst + "/a").c_str(), (src + "/a").c_str()), 0);
    batch.afterFile(CopyJob(session, *job));
    batch.finish();
    EXPECT_TRUE(reported("Can't copy file to itself!"));
    EXPECT_EQ(ReadFile(dst + "/a"), "the user's only copy");
    EXPECT_FALSE(Exists(dst + "/a.vx"));
    EXPECT_FALSE(host.entry(id).checked);
}

// --- an entry is bound to a target only once its copy has started -------------------------------

TEST_F(OwnershipTest, AFileThatCouldNotStartGoesWhereTheNextCopySendsIt) {
    WriteFile(src + "/self", "same file");
    journal.journalAddSources({src + "/self"});
    const EntryId id = host.addEntry(src + "/self");
    {
        CopyBatch onto(session, src); // onto itself
        RunBatch(onto, session);
    }
    EXPECT_TRUE(reported("Can't copy file to itself!"));
    EXPECT_EQ(host.entry(id).target, "") << "not bound to the folder it could not be copied into";

    // Checked again, a batch into another folder copies it there.
    host.messages.clear();
    const EntryId again = host.addEntry(src + "/self");
    CopyBatch elsewhere(session, dst);
    RunBatch(elsewhere, session);
    EXPECT_EQ(ReadFile(dst + "/self"), "same file");
    EXPECT_TRUE(host.entry(again).removed);
}

TEST_F(OwnershipTest, ARecordedTargetWithoutItsPartialFileIsNoLongerFollowed) {
    const std::string data = RandomBytes(3 << 20, 10);
    WriteFile(src + "/r", data);
    const std::string old = dir.file("old");
    ::mkdir(old.c_str(), 0755);
    journal.journalAdd(src + "/r", old + "/r");
    const EntryId id = host.addEntry(src + "/r", true, old + "/r"); // its partial file is gone
    // Stopped on the way, the copy is on record with the target it went to.
    host.onYield = [&](int turn) {
        if (turn == 3)
            session.requestStop();
    };
    {
        CopyBatch batch(session, dst);
        RunBatch(batch, session);
    }
    EXPECT_FALSE(Exists(old + "/r.vx"));
    EXPECT_TRUE(Exists(partial("r")));
    EXPECT_EQ(host.entry(id).target, dst + "/r");
    ASSERT_EQ(journal.journalLoad().entries.size(), 1u);
    EXPECT_EQ(journal.journalLoad().entries[0].target, dst + "/r");

    host.onYield = {};
    session.setDefaultAction(DefaultAction::Resume);
    CopyBatch again(session, dir.file("elsewhere")); // the started copy goes on where it began
    RunBatch(again, session);
    EXPECT_TRUE(ReadFile(dst + "/r") == data);
    EXPECT_TRUE(host.entry(id).removed);
}
