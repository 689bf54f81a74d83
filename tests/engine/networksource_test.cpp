// A source on a network share that stops answering: the copy waits for it and goes on where it
// was, instead of writing zeros for a connection that dropped. The share is played by the file
// access layer's seam: reads of a range fail (ENOTCONN, EIO) a number of times, on a source the
// seam says is on a network file system.

#include "engine/copy/damagemap.h"
#include "engine/io/filesystemkind.h"
#include "tests/engine/copyfixture.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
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

constexpr std::int32_t kBlock = 4096;

class NetworkSourceTest : public test::CopyFixture {
  protected:
    void SetUp() override {
        CopyFixture::SetUp();
        io.setNetwork(true);
        session.setBlockSize(kBlock);
    }
    bool reported(const std::string& start) const {
        return std::any_of(host.messages.begin(), host.messages.end(),
                           [&](const std::string& m) { return m.rfind(start, 0) == 0; });
    }
};

} // namespace

TEST(MountType, KnowsTheNetworkFileSystems) {
    for (const char* type : {"cifs", "smb3", "nfs", "nfs4", "9p", "ceph", "davfs", "fuse.sshfs",
                             "fuse.rclone", "fuse.gvfsd-fuse"})
        EXPECT_TRUE(IsNetworkMountType(type)) << type;
    for (const char* type :
         {"ext4", "xfs", "btrfs", "tmpfs", "vfat", "exfat", "fuse", "fuseblk", "fuse.exfat", "overlay", ""})
        EXPECT_FALSE(IsNetworkMountType(type)) << type;
    test::TempDir dir;
    struct stat st {};
    ASSERT_EQ(::stat(dir.path().c_str(), &st), 0);
    const std::string here = MountTypeOf(std::uint64_t(st.st_dev));
    EXPECT_FALSE(here.empty()) << "the test folder's mount is listed";
    EXPECT_FALSE(IsNetworkMountType(here)) << here;
}

TEST(MountType, APathsMountIsToldFromTheMountTableAlone) {
    // A share whose mount went away, or that no longer answers a stat, is still placed by path.
    test::TempDir dir;
    struct stat st {};
    ASSERT_EQ(::stat(dir.path().c_str(), &st), 0);
    const PathMount here = MountOfPath(dir.path() + "/not/there/yet");
    EXPECT_EQ(here.type, MountTypeOf(std::uint64_t(st.st_dev)));
    EXPECT_TRUE(PathIsUnder(dir.path(), here.point)) << here.point;
    EXPECT_EQ(MountOfPath("/proc/self").point, "/proc") << "the longest mount point wins over /";
    EXPECT_EQ(MountOfPath("/proc/self").type, "proc");
    EXPECT_EQ(MountOfPath("/").point, "/");
    const struct {
        const char* path;
        const char* folder;
        bool under;
    } cases[] = {{"/a/b", "/a", true}, {"/a", "/a", true},  {"/ab", "/a", false},
                 {"/a", "/", true},    {"a/b", "/", false}, {"/a", "/a/b", false}};
    for (const auto& c : cases)
        EXPECT_EQ(PathIsUnder(c.path, c.folder), c.under) << c.path << " under " << c.folder;
}

TEST_F(NetworkSourceTest, AShareThatComesBackIsWaitedForAndTheCopyGoesOnWhereItWas) {
    const std::string data = RandomBytes(300 * kBlock, 31);
    WriteFile(src + "/m", data);
    io.addBadRange(100 * kBlock, 101 * kBlock);
    io.setReadError(ENOTCONN);
    io.setFailures(2);
    copy("m");
    EXPECT_TRUE(ReadFile(dst + "/m") == data);
    EXPECT_TRUE(reported("Waiting for " + src + "/m to come back... (Stop! to give up)"));
    EXPECT_EQ(host.waitedFor, std::vector<std::string>{"m"}) << "the window's tray tip names the file";
    EXPECT_TRUE(reported(src + "/m is back: going on at byte "));
    EXPECT_FALSE(reported("Unreadable data")) << "no zeros for a connection that dropped";
    EXPECT_FALSE(Exists(dst + "/m.vxmap"));
    EXPECT_EQ(session.summary().copied, 1);
}

TEST_F(NetworkSourceTest, ABlockThatFailsAgainWhileTheShareAnswersIsABadSpot) {
    const std::string data = RandomBytes(300 * kBlock, 32);
    WriteFile(src + "/b", data);
    io.addBadRange(150 * kBlock, 150 * kBlock + 1); // always unreadable: the remote disk's bad sector
    copy("b");
    std::string expected = data;
    expected.replace(150 * kBlock, kBlock, std::string(kBlock, '\0'));
    EXPECT_TRUE(ReadFile(dst + "/b") == expected);
    EXPECT_TRUE(reported(src + "/b is back: going on at byte "));
    EXPECT_TRUE(reported("Unreadable data in 4096 bytes at position " + std::to_string(150 * kBlock + 1)));
    const auto map = ReadDamageMap(dst + "/b.vxmap");
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->damaged.ranges(), (std::vector<ByteRange>{{150 * kBlock, kBlock}}));
}

TEST_F(NetworkSourceTest, AShareThatDoesNotComeBackStopsTheBatchWithTheFilePending) {
    const struct {
        const char* what;
        int wait;
        bool removeSource; // the share stays away: its file cannot be found
    } cases[] = {{"no wait", 0, false}, {"a wait that runs out", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string data = RandomBytes(200 * kBlock, 33);
        WriteFile(src + "/g", data);
        ::unlink(partial("g").c_str());
        host.messages.clear();
        session.resetSummary();
        io.addBadRange(50 * kBlock, 51 * kBlock);
        io.setReadError(ENOTCONN);
        io.setFailures(-1);
        session.setWaitForSource(c.wait);
        host.onYield = [&](int) {
            if (c.removeSource && session.progress().Waiting.load())
                ::unlink((src + "/g").c_str());
        };
        const EntryId id = copy("g");
        EXPECT_TRUE(session.stopRequested());
        EXPECT_TRUE(reported("File " + src + "/g is no longer available!"));
        EXPECT_EQ(reported(src + "/g did not come back within 1 s"), c.wait == 1);
        EXPECT_EQ(session.summary().failed, 0) << "pending, not failed";
        EXPECT_TRUE(host.entry(id).checked);
        EXPECT_TRUE(Exists(partial("g")));
        EXPECT_TRUE(inJournal("g"));
        EXPECT_FALSE(Exists(dst + "/g"));
    }
}

TEST_F(NetworkSourceTest, StopEndsTheWaitAtOnce) {
    const std::string data = RandomBytes(200 * kBlock, 34);
    WriteFile(src + "/s", data);
    io.addBadRange(60 * kBlock, 61 * kBlock);
    io.setReadError(ENOTCONN);
    io.setFailures(-1);
    host.onYield = [&](int) {
        if (session.progress().Waiting.load()) {
            ::rename((src + "/s").c_str(), (src + "/s.away").c_str()); // the share stays away
            session.requestStop();
        }
    };
    const auto start = std::chrono::steady_clock::now();
    copy("s");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "the wait went on";
    EXPECT_EQ(host.messages.back(), "Copying has been interrupted!");
    EXPECT_TRUE(Exists(partial("s")));
}

TEST_F(NetworkSourceTest, TheStatusLineSaysSoWhileTheCopyWaitsAndWhenNoDataCome) {
    const std::string data = RandomBytes(300 * kBlock, 35);
    WriteFile(src + "/t", data);
    io.addBadRange(100 * kBlock, 101 * kBlock);
    io.setReadError(ENOTCONN);
    io.setFailures(3);
    std::string waitingLine, silentLine;
    host.onYield = [&](int) {
        if (session.progress().Waiting.load() && waitingLine.empty()) {
            session.progressTick(".");
            waitingLine = session.progressTick(".", Clock::now() + std::chrono::milliseconds(500)).statusLine;
        } else if (!session.progress().Waiting.load() && session.sourceSize() > 0 && silentLine.empty()) {
            // A read that has not come back for 11 s, as the tick sees it.
            session.progressTick(".");
            silentLine = session.progressTick(".", Clock::now() + std::chrono::seconds(11)).statusLine;
        }
    };
    copy("t");
    EXPECT_EQ(waitingLine, "Waiting for t to come back... (Stop! to give up)");
    EXPECT_EQ(waitingLine.find("KB/s"), std::string::npos) << waitingLine;
    EXPECT_EQ(silentLine.rfind("No data from t for 11 s", 0), 0u) << silentLine;
    EXPECT_TRUE(ReadFile(dst + "/t") == data);
}

TEST_F(NetworkSourceTest, AFileRewrittenWhileTheShareWasAwayIsNotContinued) {
    // Same size and date, other bytes in the part copied before the last run: the wait ends with
    // the file failed once the difference has lasted, never with a copy that mixes two versions.
    // (The first run moves at most 2 MiB, so the failing one is never the first.)
    const std::string data = RandomBytes(2000 * kBlock, 36);
    WriteFile(src + "/r", data);
    struct stat before {};
    ASSERT_EQ(::stat((src + "/r").c_str(), &before), 0);
    io.addBadRange(1900 * kBlock, 1901 * kBlock);
    io.setReadError(ENOTCONN);
    io.setFailures(3);
    bool rewritten = false;
    host.onYield = [&](int) {
        if (!session.progress().Waiting.load() || rewritten)
            return;
        WriteFile(src + "/r", RandomBytes(data.size(), 99));
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, (src + "/r").c_str(), times, 0), 0);
        rewritten = true;
    };
    const EntryId id = copy("r");
    EXPECT_TRUE(rewritten);
    EXPECT_TRUE(reported("File " + src + "/r changed while being copied!"));
    EXPECT_FALSE(reported(src + "/r is back"));
    EXPECT_EQ(session.summary().failed, 1);
    EXPECT_FALSE(host.entry(id).checked);
    EXPECT_FALSE(Exists(dst + "/r"));
}

TEST_F(NetworkSourceTest, WhatADyingConnectionMadeUpIsCopiedAgainWhenTheShareIsBack) {
    // Reads just before the loss give zeros as data; once the share is back the copy steps back
    // to the first byte that differs and copies from there.
    const std::string data = RandomBytes(300 * kBlock, 37);
    WriteFile(src + "/z", data);
    io.disableCopyRange();
    io.addMadeUpRange(90 * kBlock + 100, 100 * kBlock);
    io.addBadRange(100 * kBlock, 101 * kBlock);
    io.setReadError(ENOTCONN);
    io.setFailures(3);
    host.onYield = [&](int) {
        if (session.progress().Waiting.load())
            io.clearMadeUp();
    };
    copy("z");
    EXPECT_TRUE(ReadFile(dst + "/z") == data);
    EXPECT_TRUE(reported("What was read from " + src + "/z from byte " + std::to_string(90 * kBlock + 101) +
                         " on as it went away is not what it holds: copied again"));
    EXPECT_TRUE(reported(src + "/z is back: going on at byte " + std::to_string(90 * kBlock + 1)));
    EXPECT_FALSE(reported("File " + src + "/z changed while being copied!"));
    EXPECT_EQ(session.summary().copied, 1);
}

TEST_F(NetworkSourceTest, WhatADyingConnectionMadeUpBeforeTheLastPartIsCopiedAgain) {
    // The connection drops at the bytes after the last whole block, and the run before them read
    // zeros: the copy steps back into the whole blocks and moves them and the last part again.
    const std::string data = RandomBytes(300 * kBlock + 1000, 38);
    WriteFile(src + "/l", data);
    io.disableCopyRange();
    io.addMadeUpRange(298 * kBlock + 100, 300 * kBlock);
    io.addBadRange(300 * kBlock, 300 * kBlock + 1000);
    io.setReadError(ENOTCONN);
    io.setFailures(1); // a second failure of the same block would be a bad spot
    host.onYield = [&](int) {
        if (session.progress().Waiting.load())
            io.clearMadeUp();
    };
    copy("l");
    EXPECT_TRUE(ReadFile(dst + "/l") == data);
    EXPECT_TRUE(reported("What was read from " + src + "/l from byte " + std::to_string(298 * kBlock + 101) +
                         " on as it went away is not what it holds: copied again"));
    EXPECT_TRUE(reported(src + "/l is back: going on at byte " + std::to_string(298 * kBlock + 1)));
    EXPECT_FALSE(Exists(dst + "/l.vxmap"));
    EXPECT_EQ(session.summary().copied, 1);
}

TEST_F(NetworkSourceTest, AShareThatStopsAnsweringAtTheLastLookIsWaitedFor) {
    // Every byte is read when the path stops answering (a file where its folder was gives ENOTDIR):
    // the copy waits, and once the share is back it is finished without being read again.
    // 257 whole blocks: the last run ends at a checkpoint block, whose turn takes the share away.
    const std::string data = RandomBytes(257 * kBlock + 1000, 39);
    WriteFile(src + "/v", data);
    bool away = false, back = false;
    host.onYield = [&](int) {
        if (!away && session.progress().BytesDone.load() == 257 * kBlock) {
            ASSERT_EQ(::rename(src.c_str(), (src + ".away").c_str()), 0);
            WriteFile(src, "in the way");
            away = true;
        } else if (away && !back && session.progress().Waiting.load()) {
            ASSERT_EQ(::unlink(src.c_str()), 0);
            ASSERT_EQ(::rename((src + ".away").c_str(), src.c_str()), 0);
            back = true;
        }
    };
    copy("v");
    EXPECT_TRUE(back);
    EXPECT_TRUE(ReadFile(dst + "/v") == data);
    EXPECT_TRUE(reported("Waiting for " + src + "/v to come back... (Stop! to give up)"));
    EXPECT_TRUE(reported(src + "/v is back: going on at byte " + std::to_string(data.size() + 1)));
    EXPECT_FALSE(reported("File " + src + "/v changed while being copied!"));
    EXPECT_EQ(session.summary().copied, 1);
}
