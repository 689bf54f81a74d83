// The copy's safeguards for damaged media: damage maps, the check before a resume, the read-back
// after a copy, the free-space check, and the source's date and permissions on the copy.

#include "engine/copy/copysession.h"
#include "engine/copy/damagemap.h"
#include "engine/journal/journal.h"
#include "tests/engine/copyfixture.h"
#include "tests/engine/runprogram.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace vxn;
using test::Exists;
using test::FileSize;
using test::RandomBytes;
using test::ReadFile;
using test::WriteFile;

namespace {

constexpr std::int32_t kBlock = 4096;

class RescueTest : public test::CopyFixture {
  protected:
    void SetUp() override {
        CopyFixture::SetUp();
        session.setBlockSize(kBlock);
    }
    std::string map(const std::string& name) { return dst + "/" + name + ".vxmap"; }
    bool reported(const std::string& start) const {
        for (const auto& m : host.messages)
            if (m.rfind(start, 0) == 0)
                return true;
        return false;
    }
    std::vector<ByteRange> mapRanges(const std::string& name) {
        const auto stored = ReadDamageMap(map(name));
        return stored ? stored->damaged.ranges() : std::vector<ByteRange>{};
    }
};

// Writes what it is given, except that the byte at `flipAt` of the file is changed on its way to
// the disk: a stick that silently corrupts data. The in-kernel copy is refused so every byte passes
// through pwrite.
class CorruptingIo : public BlockIo {
  public:
    explicit CorruptingIo(std::int64_t flipAt) : m_flipAt(flipAt) {}
    ssize_t pwrite(int fd, const void* buffer, std::size_t count, std::int64_t offset) override {
        std::string bytes(static_cast<const char*>(buffer), count);
        if (m_flipAt >= offset && m_flipAt < offset + std::int64_t(count))
            bytes[std::size_t(m_flipAt - offset)] ^= 0x5a;
        return BlockIo::pwrite(fd, bytes.data(), count, offset);
    }
    ssize_t copyRange(int, std::int64_t, int, std::int64_t, std::size_t) override {
        errno = EXDEV;
        return -1;
    }

  private:
    std::int64_t m_flipAt;
};

std::int64_t ModifiedSeconds(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? std::int64_t(st.st_mtim.tv_sec) : -1;
}

unsigned Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

// --- damage maps -------------------------------------------------------------------------------

TEST_F(RescueTest, AZeroFilledStretchIsNamedInAMapBesideTheTarget) {
    const std::string data = RandomBytes(40 * kBlock, 3);
    WriteFile(src + "/v.bin", data);
    io.addBadRange(5 * kBlock, 7 * kBlock);       // blocks 5 and 6
    io.addBadRange(30 * kBlock, 30 * kBlock + 1); // block 30
    copy("v.bin");

    ASSERT_TRUE(Exists(dst + "/v.bin"));
    EXPECT_EQ(mapRanges("v.bin"), (std::vector<ByteRange>{{5 * kBlock, 2 * kBlock}, {30 * kBlock, kBlock}}));
    std::string expected = data;
    expected.replace(5 * kBlock, 2 * kBlock, std::string(2 * kBlock, '\0'));
    expected.replace(30 * kBlock, kBlock, std::string(kBlock, '\0'));
    EXPECT_TRUE(ReadFile(dst + "/v.bin") == expected);
    EXPECT_EQ(session.summary().damagedFiles, 1);
    EXPECT_EQ(session.summary().damagedBytes, 3 * kBlock);
}

TEST_F(RescueTest, NoMapForACleanCopyOrWhenMapsAreOff) {
    WriteFile(src + "/clean", RandomBytes(10 * kBlock, 4));
    copy("clean");
    EXPECT_TRUE(Exists(dst + "/clean"));
    EXPECT_FALSE(Exists(map("clean")));

    session.setWriteDamageMaps(false);
    WriteFile(src + "/bad", RandomBytes(10 * kBlock, 5));
    io.addBadRange(2 * kBlock, 3 * kBlock);
    copy("bad");
    EXPECT_TRUE(Exists(dst + "/bad"));
    EXPECT_FALSE(Exists(map("bad")));
    EXPECT_EQ(session.summary().damagedFiles, 1); // the damage is still counted and reported
}

TEST_F(RescueTest, ARewriteWithoutDamageRemovesTheOldMap) {
    const std::string data = RandomBytes(12 * kBlock, 6);
    WriteFile(src + "/r", data);
    io.addBadRange(3 * kBlock, 4 * kBlock);
    copy("r");
    ASSERT_TRUE(Exists(map("r")));

    test::FaultyIo healthy;
    CopySession again{host, host.queue, &healthy};
    again.setBlockSize(kBlock);
    again.setDefaultAction(DefaultAction::Rewrite);
    const EntryId id = host.addEntry(src + "/r");
    again.copyOneFile(src + "/r", dst + "/r", id);
    again.commitCompleted();
    EXPECT_TRUE(ReadFile(dst + "/r") == data);
    EXPECT_FALSE(Exists(map("r")));
}

TEST_F(RescueTest, AnInterruptedCopyKeepsItsMapAndTheResumeCarriesItOn) {
    const std::string data = RandomBytes(2048 * kBlock, 7); // 8 MiB: several checkpoints
    WriteFile(src + "/big", data);
    io.addBadRange(10 * kBlock, 11 * kBlock);
    io.disableCopyRange();
    host.onYield = [this](int turn) {
        if (turn == 3)
            session.requestStop();
    };
    copy("big");
    ASSERT_TRUE(Exists(partial("big")));
    ASSERT_FALSE(Exists(dst + "/big"));
    // The map tells where the rescue of the damage was: all it calls copied is the source's, and
    // the damaged block is not among it.
    const auto stored = ReadDamageMap(map("big"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(RescueMap::underWay(*stored));
    const std::string kept = ReadFile(partial("big"));
    std::int64_t copied = 0;
    for (const RescueArea& a : stored->areas) {
        if (a.status != AreaStatus::Finished)
            continue;
        copied += a.length;
        ASSERT_LE(a.end(), std::int64_t(kept.size()));
        EXPECT_TRUE(kept.compare(a.offset, a.length, data, a.offset, a.length) == 0) << "at " << a.offset;
        EXPECT_FALSE(a.offset < 11 * kBlock && a.end() > 10 * kBlock) << "the bad block is called copied";
    }
    EXPECT_GT(copied, 0);
    EXPECT_LT(copied, std::int64_t(data.size()));

    host.onYield = {};
    io.addBadRange(1500 * kBlock, 1501 * kBlock);
    session.setDefaultAction(DefaultAction::Resume);
    copy("big");
    ASSERT_TRUE(Exists(dst + "/big"));
    EXPECT_EQ(mapRanges("big"), (std::vector<ByteRange>{{10 * kBlock, kBlock}, {1500 * kBlock, kBlock}}));
    std::string expected = data;
    expected.replace(10 * kBlock, kBlock, std::string(kBlock, '\0'));
    expected.replace(1500 * kBlock, kBlock, std::string(kBlock, '\0'));
    EXPECT_TRUE(ReadFile(dst + "/big") == expected);
}

TEST_F(RescueTest, ARescueLeftUnderWayIsFinishedInOrderFromItsFirstGapWhenItCannotGoOn) {
    const std::string data = RandomBytes(512 * kBlock, 9); // 2 MiB
    WriteFile(src + "/r", data);
    io.addBadRange(10 * kBlock, 11 * kBlock);
    host.onYield = [this](int turn) {
        if (turn == 3)
            session.requestStop();
    };
    copy("r");
    const auto stored = ReadDamageMap(map("r"));
    ASSERT_TRUE(stored.has_value());
    ASSERT_TRUE(RescueMap::underWay(*stored));
    // The disk reads well now, and read errors would stop the copy: no rescue goes on. The holes of
    // the stopped rescue must be read, never taken for data; only what it zero-filled stays so.
    host.onYield = {};
    io.clearBadRanges();
    session.setStopOnReadError(true);
    session.setDefaultAction(DefaultAction::Resume);
    copy("r");
    ASSERT_TRUE(Exists(dst + "/r"));
    std::string expected = data;
    for (const RescueArea& a : stored->areas)
        if (a.status == AreaStatus::BadSector)
            expected.replace(a.offset, a.length, std::string(a.length, '\0'));
    EXPECT_TRUE(ReadFile(dst + "/r") == expected);
}

TEST_F(RescueTest, AStrayMapOfOursIsRemovedByANewCopyAndTheUsersFileOfThatNameIsKept) {
    const std::string stale = "# stale\n0x0 + 1\n0x0 0x10 -\n";
    for (const bool ours : {true, false}) {
        SCOPED_TRACE(ours ? "a map this program left" : "the user's file of that name");
        WriteFile(src + "/n", "fresh");
        WriteFile(map("n"), stale);
        if (ours)
            test::MarkAsCopyOf(map("n"), src + "/n");
        ::unlink((dst + "/n").c_str());
        copy("n");
        EXPECT_EQ(ReadFile(dst + "/n"), "fresh");
        EXPECT_EQ(Exists(map("n")), !ours);
        if (!ours) {
            EXPECT_EQ(ReadFile(map("n")), stale);
        }
    }
}

TEST_F(RescueTest, ADamagedCopyNeverWritesItsMapOverTheUsersFileOfThatName) {
    const std::string data = RandomBytes(64 * kBlock, 17);
    WriteFile(src + "/d", data);
    WriteFile(map("d"), "the user's notes");
    io.addBadRange(5 * kBlock, 5 * kBlock + 1);
    copy("d");
    EXPECT_EQ(ReadFile(map("d")), "the user's notes");
    EXPECT_TRUE(reported("Can't write damage map " + map("d") + ": a file of that name"));
    // The copy itself is made, its zero-filled block reported as always.
    EXPECT_TRUE(Exists(dst + "/d"));
    EXPECT_TRUE(reported("Unreadable data in "));
}

// --- the check before a resume -------------------------------------------------------------------

TEST_F(RescueTest, AResumeAppendsOnlyToAStartOfTheSameSource) {
    const std::string data = RandomBytes(3 << 20, 8);
    WriteFile(src + "/s", data);
    struct Case {
        const char* what;
        std::int64_t flipAt; // -1: the partial file is a true start of the source
        bool resumed;
    };
    const Case cases[] = {
        {"a true start", -1, true},
        {"differs in the last byte", (2 << 20) - 1, false},
        {"differs 1 MiB before the end", (1 << 20) + 1, false},
        // Only the last MiB is compared: an older difference is beyond what the check reads.
        {"differs before the stretch compared", 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string start = data.substr(0, 2 << 20);
        if (c.flipAt >= 0)
            start[std::size_t(c.flipAt)] ^= 1;
        writePartial("s", start);
        ::unlink((dst + "/s").c_str());
        host.messages.clear();
        session.setDefaultAction(DefaultAction::Resume);
        copy("s");
        if (c.resumed) {
            EXPECT_EQ(FileSize(dst + "/s"), std::int64_t(data.size()));
            EXPECT_TRUE(ReadFile(dst + "/s").substr(2 << 20) == data.substr(2 << 20));
        } else {
            EXPECT_FALSE(Exists(dst + "/s"));
            EXPECT_TRUE(ReadFile(partial("s")) == start); // left exactly as it was
            EXPECT_TRUE(reported("Not resuming " + partial("s") + ": it differs from "));
        }
    }
}

TEST_F(RescueTest, TheQuestionSaysWhyAResumeIsRefusedAndAResumeAnswerSkips) {
    const std::string data = RandomBytes(64 * kBlock, 9);
    WriteFile(src + "/q", data);
    const std::string older = RandomBytes(10 * kBlock, 99);
    WriteFile(dst + "/q", older);
    host.answers.push_back({ConflictDecision::Resume, ApplyToAllChoice::None});
    copy("q");
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_NE(host.questions[0].resumeRefusal.find("differs from the source at byte 0"), std::string::npos)
        << host.questions[0].resumeRefusal;
    EXPECT_TRUE(ReadFile(dst + "/q") == older);
    EXPECT_FALSE(Exists(partial("q")));
    EXPECT_EQ(session.summary().skipped, 1);

    // A true start is offered for resume without a word.
    WriteFile(dst + "/q", data.substr(0, 20 * kBlock));
    host.answers.push_back({ConflictDecision::Resume, ApplyToAllChoice::None});
    copy("q");
    ASSERT_EQ(host.questions.size(), 2u);
    EXPECT_EQ(host.questions[1].resumeRefusal, "");
    // The question tells the two files apart: sizes, dates, and what the existing one is.
    const ConflictQuestion& asked = host.questions[1];
    EXPECT_EQ(asked.sourceSize, std::int64_t(data.size()));
    EXPECT_EQ(asked.partialSize, 20 * kBlock);
    EXPECT_EQ(asked.sourceModified, ModifiedSeconds(src + "/q"));
    EXPECT_FALSE(asked.partialIsUnfinished);

    WriteFile(src + "/q2", data);
    writePartial("q2", data.substr(0, kBlock));
    const struct timespec old[2] = {{900000000, 0}, {900000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, partial("q2").c_str(), old, 0), 0);
    copy("q2"); // the script is empty: skipped
    ASSERT_EQ(host.questions.size(), 3u);
    EXPECT_TRUE(host.questions[2].partialIsUnfinished);
    EXPECT_EQ(host.questions[2].partialModified, 900000000);
    EXPECT_TRUE(ReadFile(dst + "/q") == data);
}

TEST_F(RescueTest, ZeroFilledBlocksNamedInTheMapAreNoDifference) {
    const std::string data = RandomBytes(64 * kBlock, 10);
    WriteFile(src + "/z", data);
    std::string start = data.substr(0, 40 * kBlock);
    start.replace(38 * kBlock, kBlock, std::string(kBlock, '\0'));
    writePartial("z", start);
    session.setDefaultAction(DefaultAction::Resume);

    copy("z"); // no map: the zeros are a difference
    EXPECT_FALSE(Exists(dst + "/z"));

    DamageMap damage;
    damage.add(38 * kBlock, kBlock);
    ASSERT_TRUE(WriteDamageMap(map("z"), damage, std::int64_t(data.size()), 40 * kBlock));
    test::MarkAsCopyOf(map("z"), src + "/z");
    copy("z");
    ASSERT_TRUE(Exists(dst + "/z"));
    EXPECT_TRUE(ReadFile(dst + "/z").substr(40 * kBlock) == data.substr(40 * kBlock));
    EXPECT_EQ(mapRanges("z"), (std::vector<ByteRange>{{38 * kBlock, kBlock}})); // carried on
}

// --- verify after copy ---------------------------------------------------------------------------

TEST_F(RescueTest, VerifyCatchesDataThatChangedOnTheWayToTheDisk) {
    const std::string data = RandomBytes(50 * kBlock + 123, 11);
    for (const bool verify : {false, true}) {
        SCOPED_TRACE(verify ? "verify on" : "verify off");
        const std::string name = verify ? "checked" : "unchecked";
        WriteFile(src + "/" + name, data);
        CorruptingIo corrupting(33 * kBlock + 7);
        CopySession s{host, host.queue, &corrupting};
        s.setBlockSize(kBlock);
        s.setVerifyAfterCopy(verify);
        const std::string source = src + "/" + name;
        journal.journalAdd(source, dst + "/" + name);
        const EntryId id = host.addEntry(source);
        s.copyOneFile(source, dst + "/" + name, id);
        s.commitCompleted();
        if (!verify) {
            EXPECT_TRUE(Exists(dst + "/" + name)); // the damage goes unnoticed
            continue;
        }
        EXPECT_FALSE(Exists(dst + "/" + name));
        EXPECT_TRUE(Exists(partial(name)));
        EXPECT_TRUE(inJournal(name));
        EXPECT_FALSE(host.entry(id).checked);
        EXPECT_TRUE(reported("Verify error: " + partial(name) + " differs from " + source + " at byte " +
                             std::to_string(33 * kBlock + 7) + "!"));
        EXPECT_EQ(s.summary().failed, 1);
        EXPECT_FALSE(s.stopRequested()); // the batch goes on with the next file
    }
}

TEST_F(RescueTest, VerifyCatchesADifferenceInALargeCopyFinishedAlone) {
    // From 64 MiB a copy is synced and read back on its own, before any commit of a group.
    const std::int64_t flipAt = (64LL << 20) + 5 * kBlock + 3;
    const std::string source = src + "/large";
    WriteFile(source, std::string((65 << 20) + 17, 'v'));
    CorruptingIo corrupting(flipAt);
    CopySession s{host, host.queue, &corrupting};
    s.setBlockSize(kBlock);
    s.setVerifyAfterCopy(true);
    journal.journalAdd(source, dst + "/large");
    const EntryId id = host.addEntry(source);
    s.copyOneFile(source, dst + "/large", id);
    EXPECT_TRUE(reported("Verify error: " + partial("large") + " differs from " + source + " at byte " +
                         std::to_string(flipAt) + "!"));
    EXPECT_FALSE(Exists(dst + "/large"));
    EXPECT_EQ(FileSize(partial("large")), (65 << 20) + 17);
    EXPECT_TRUE(inJournal("large"));
    EXPECT_FALSE(host.entry(id).checked);
    EXPECT_EQ(s.summary().failed, 1);
    EXPECT_EQ(s.summary().copied, 0);
    EXPECT_FALSE(s.stopRequested()); // the batch goes on with the next file
}

TEST_F(RescueTest, VerifyPassesGoodCopiesOfEverySizeAndSkipsZeroFilledBlocks) {
    session.setVerifyAfterCopy(true);
    for (const std::int64_t size : {0LL, 1LL, 4095LL, 70LL * kBlock + 9}) {
        const std::string name = "v" + std::to_string(size);
        const std::string data = RandomBytes(std::size_t(size), 12);
        WriteFile(src + "/" + name, data);
        copy(name);
        EXPECT_TRUE(ReadFile(dst + "/" + name) == data) << name;
    }
    WriteFile(src + "/damaged", RandomBytes(20 * kBlock, 13));
    io.addBadRange(4 * kBlock, 5 * kBlock);
    copy("damaged");
    EXPECT_TRUE(Exists(dst + "/damaged"));
    EXPECT_FALSE(reported("Verify error"));
    EXPECT_EQ(session.summary().copied, 5);
}

// --- free space ----------------------------------------------------------------------------------

TEST_F(RescueTest, ACopyThatCannotFitWritesNothingAndStopsAsAFullDisk) {
    struct statvfs fs {};
    ASSERT_EQ(::statvfs(dst.c_str(), &fs), 0);
    const std::int64_t free = std::int64_t(fs.f_bavail) * std::int64_t(fs.f_frsize);
    // A sparse source larger than the free space takes no room itself.
    const std::string source = src + "/huge";
    const int fd = ::open(source.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    const bool sized = ::ftruncate(fd, free + (1LL << 30)) == 0;
    ::close(fd);
    if (!sized)
        GTEST_SKIP() << "this file system cannot hold a sparse file that large";

    const EntryId id = copy("huge");
    EXPECT_FALSE(Exists(partial("huge")));
    EXPECT_FALSE(Exists(dst + "/huge"));
    EXPECT_TRUE(reported("Not enough space for " + dst + "/huge: "));
    EXPECT_EQ(session.lastCopyError(), ENOSPC);
    EXPECT_TRUE(session.stopRequested());
    EXPECT_TRUE(host.entry(id).checked); // still pending for a later try
    EXPECT_TRUE(inJournal("huge"));
}

// A resume needs room only for what its partial file lacks: a disk too full for the whole file does
// not stop the copy that is mostly there, whether or not a map of that name was ever seen.
TEST_F(RescueTest, APartialFileThatLacksLittleIsResumedOnADiskTooFullForTheWholeFile) {
    struct statvfs fs {};
    ASSERT_EQ(::statvfs(dst.c_str(), &fs), 0);
    const std::int64_t size = std::int64_t(fs.f_bavail) * std::int64_t(fs.f_frsize) + (1LL << 30);
    const std::string source = src + "/huge";
    const int fd = ::open(source.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    const bool sized = ::ftruncate(fd, size) == 0;
    ::close(fd);
    if (!sized)
        GTEST_SKIP() << "this file system cannot hold a sparse file that large";
    writePartial("huge", "");
    ASSERT_EQ(::truncate(partial("huge").c_str(), size - (1 << 20)), 0);

    session.setDefaultAction(DefaultAction::Resume);
    copy("huge");
    EXPECT_FALSE(reported("Not enough space"));
    EXPECT_TRUE(reported("Appending huge"));
    struct stat copied {};
    ASSERT_EQ(::stat((dst + "/huge").c_str(), &copied), 0);
    EXPECT_EQ(copied.st_size, size);
}

// A partial file without its target is met by the create of a new one; the report then reads as
// for any name met: the question's line, the decision, no line of a fresh start.
TEST_F(RescueTest, APartialFileWithoutItsTargetIsResumedWithTheLinesOfAResume) {
    const std::string data = RandomBytes(8 * kBlock, 23);
    WriteFile(src + "/p", data);
    writePartial("p", data.substr(0, 3 * kBlock));
    session.setDefaultAction(DefaultAction::Resume);
    copy("p");
    EXPECT_EQ(ReadFile(dst + "/p"), data);
    const auto exists = std::find(host.messages.begin(), host.messages.end(), partial("p") + " exists!");
    ASSERT_NE(exists, host.messages.end());
    ASSERT_NE(exists + 1, host.messages.end());
    EXPECT_EQ(*(exists + 1), "Appending p");
    EXPECT_EQ(std::count(host.messages.begin(), host.messages.end(), "p..."), 0);
}

// --- date and permissions ------------------------------------------------------------------------

TEST_F(RescueTest, TheCopyKeepsTheSourcesDateAndPermissionsWithoutSetIdBits) {
    struct Case {
        const char* name;
        std::int64_t size;
        unsigned mode;
        unsigned expected;
        bool verify;
    };
    const Case cases[] = {
        {"small", 100, 0640, 0640, false},             // committed in a group
        {"large", 65LL << 20, 0600, 0600, false},      // synced alone
        {"setid", 10, 06755, 0755, false},             // set-id bits are dropped
        {"sticky", 10, 01644, 01644, false},           // other bits stay
        {"readback", 3 * kBlock + 1, 0604, 0604, true} // through the read-back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = src + "/" + c.name;
        WriteFile(source, std::string(std::size_t(c.size), 'd'));
        ASSERT_EQ(::chmod(source.c_str(), c.mode), 0);
        const struct timespec times[2] = {{1000000000, 0}, {1000000000, 123456789}};
        ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
        session.setVerifyAfterCopy(c.verify);
        copy(c.name);
        const std::string target = dst + "/" + c.name;
        ASSERT_TRUE(Exists(target));
        EXPECT_EQ(ModifiedSeconds(target), 1000000000);
        EXPECT_EQ(Mode(target), c.expected);
    }
}

TEST_F(RescueTest, AResumedCopyGetsTheSourcesDateToo) {
    const std::string data = RandomBytes(30 * kBlock, 14);
    const std::string source = src + "/res";
    WriteFile(source, data);
    const struct timespec times[2] = {{1200000000, 0}, {1200000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
    writePartial("res", data.substr(0, 10 * kBlock));
    session.setDefaultAction(DefaultAction::Resume);
    copy("res");
    EXPECT_TRUE(ReadFile(dst + "/res") == data);
    EXPECT_EQ(ModifiedSeconds(dst + "/res"), 1200000000);
}

// --- the map in the hands of GNU ddrescue --------------------------------------------------------

TEST_F(RescueTest, DdrescueFinishesARescuedCopyFromItsMap) {
    const std::string ddrescue = test::FindOnPath("ddrescue");
    const std::string ddrescuelog = test::FindOnPath("ddrescuelog");
    ASSERT_FALSE(ddrescue.empty() || ddrescuelog.empty())
        << "GNU ddrescue is needed (scripts/install-deps.sh)";

    // The medium fails in three places while the copy runs; later the same file reads whole.
    const std::string data = RandomBytes(300 * kBlock + 77, 15);
    const std::string source = src + "/video";
    WriteFile(source, data);
    io.addBadRange(3 * kBlock, 5 * kBlock);
    io.addBadRange(120 * kBlock + 9, 120 * kBlock + 10);
    io.addBadRange(300 * kBlock, 300 * kBlock + 77); // the short last block
    copy("video");
    const std::string target = dst + "/video";
    ASSERT_TRUE(Exists(target));
    ASSERT_FALSE(ReadFile(target) == data);

    const std::string out = dir.file("tool.out");
    const test::ProgramRun listed =
        test::RunProgram(ddrescuelog, {"--block-size=1", "--list-blocks=-", map("video")}, out);
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    EXPECT_EQ(std::count(listed.output.begin(), listed.output.end(), '\n'), 3 * kBlock + 77);

    // Marks in the good areas show that ddrescue leaves them alone: only the mapped areas are read.
    std::string marked = ReadFile(target);
    for (const std::int64_t at : {0LL, 10LL * kBlock, 200LL * kBlock})
        marked[std::size_t(at)] = char(marked[std::size_t(at)] ^ 0xff);
    WriteFile(target, marked);
    const test::ProgramRun rescued =
        test::RunProgram(ddrescue, {"-q", "-r1", source, target, map("video")}, out);
    ASSERT_EQ(rescued.exitCode, 0) << rescued.output;

    std::string expected = data;
    for (const std::int64_t at : {0LL, 10LL * kBlock, 200LL * kBlock})
        expected[std::size_t(at)] = char(expected[std::size_t(at)] ^ 0xff);
    EXPECT_TRUE(ReadFile(target) == expected);
    const auto after = ReadDamageMap(map("video"));
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(after->damaged.empty() && after->untried.empty());
}

// --- what the map says about untried data ---------------------------------------------------------

// A copy killed after its map was last written leaves a partial file that runs past the map's copied
// point. What lies between is untried: it is read again, and never called damaged.
TEST_F(RescueTest, AResumeRereadsWhatTheMapHasNotSeenAndCallsOnlyRealDamageBad) {
    const std::string data = RandomBytes(64 * kBlock, 21);
    WriteFile(src + "/k", data);
    io.addBadRange(10 * kBlock, 10 * kBlock + 1);
    // The partial file as the killed run left it: the source's bytes with the bad block as zeros up
    // to block 20, where its map was last written, then bytes its map says nothing about.
    std::string left = data.substr(0, 20 * kBlock);
    left.replace(10 * kBlock, kBlock, std::string(kBlock, '\0'));
    left += std::string(20 * kBlock, 'G');
    writePartial("k", left);
    DamageMap damage;
    damage.add(10 * kBlock, kBlock);
    ASSERT_TRUE(WriteDamageMap(map("k"), damage, std::int64_t(data.size()), 20 * kBlock));
    test::MarkAsCopyOf(map("k"), src + "/k");

    session.setDefaultAction(DefaultAction::Resume);
    copy("k");
    std::string expected = data;
    expected.replace(10 * kBlock, kBlock, std::string(kBlock, '\0'));
    ASSERT_TRUE(Exists(dst + "/k"));
    EXPECT_TRUE(ReadFile(dst + "/k") == expected) << "the stretch past the map's copied point was trusted";
    EXPECT_EQ(mapRanges("k"), (std::vector<ByteRange>{{10 * kBlock, kBlock}}));
    EXPECT_EQ(session.summary().damagedBytes, kBlock);
}

// With damage scattered over a whole disk, the map is not rewritten (temporary file, sync, rename,
// folder sync) at every checkpoint that found some: its cost would grow with the square of the damage.
TEST_F(RescueTest, TheMapOfScatteredDamageIsWrittenAFewTimesNotAtEveryCheckpoint) {
    const std::int64_t blocks = 4096;
    WriteFile(src + "/scatter", RandomBytes(std::size_t(blocks * kBlock), 22));
    for (std::int64_t b = 50; b < blocks; b += 13)
        io.addBadRange(b * kBlock, b * kBlock + 1);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dst.c_str(), IN_MOVED_TO), 0);
    const auto start = std::chrono::steady_clock::now();
    copy("scatter");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int mapWrites = 0;
    alignas(struct inotify_event) char events[64 * 1024];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + n;) {
            const auto* e = reinterpret_cast<const struct inotify_event*>(at);
            mapWrites += e->len > 0 && std::string(e->name) == "scatter.vxmap";
            at += sizeof(struct inotify_event) + e->len;
        }
    }
    ::close(watch);
    ASSERT_TRUE(Exists(dst + "/scatter"));
    EXPECT_EQ(mapRanges("scatter").size(), std::size_t((blocks - 50 + 12) / 13));
    // The first damage, the end, and one every few seconds in between.
    EXPECT_LE(mapWrites, 2 + int(seconds / 3) + 1) << "in " << seconds << " s";
}
