// vxn-copy and the desktop: the real program, with its helper vxn-keepawake beside it, against a
// stand-in logind on the private system bus. A batch held to a speed limit lasts long enough to take
// the locks; a short one takes none; Ctrl+Z gives them back; a shutdown stops the batch.

#include "engine/journal/journal.h"
#include "tests/cli/vxncopyrun.h"
#include "tests/platform/fakelogind.h"
#include "tests/support/qttesttools.h"
#include "tests/support/tempdir.h"
#include "tests/support/textlines.h"

#include <QElapsedTimer>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <thread>

#include <gtest/gtest.h>

namespace vxn::platform {

namespace {

using test::StandInLogind;
using vxn::test::Outcome;

// The process's state letter in /proc: 'T' while it is stopped.
char StateOfProcess(pid_t pid) {
    const std::string stat = vxn::test::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t end = stat.rfind(')');
    return end == std::string::npos || end + 2 >= stat.size() ? '?' : stat[end + 2];
}

class VxnCopyInhibitTest : public ::testing::Test {
  public:
    VxnCopyInhibitTest() {
        EXPECT_TRUE(m_standIn.registered);
        ::mkdir(m_src.c_str(), 0755);
    }
    int held(const char* what) const { return m_standIn.logind.heldOf(QLatin1String(what)); }
    std::vector<test::FakeLogind::Lock> locks() const { return m_standIn.logind.locks(); }
    // Sources of `kib` KiB each, named a, b, c...
    std::vector<std::string> makeSources(int count, int kib) {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            paths.push_back(m_src + "/" + char('a' + i));
            vxn::test::WriteFile(paths.back(), vxn::test::RandomBytes(std::size_t(kib) << 10, 40 + i));
        }
        return paths;
    }
    // Starts vxn-copy on `sources` held to `kbps` KB/s, with `options` in front.
    pid_t start(std::vector<std::string> options, const std::vector<std::string>& sources, int kbps,
                const vxn::test::RunSetup& setup = {}) {
        options.insert(options.end(), {"--journal", m_journal, "--limit", std::to_string(kbps)});
        options.insert(options.end(), sources.begin(), sources.end());
        options.push_back(m_dir.file("dst"));
        m_clock.start();
        return m_runs.start(options, m_out, setup);
    }
    Outcome finish(pid_t pid) { return m_runs.wait(pid, m_out, std::chrono::seconds(60)); }
    bool waitForHeld(const char* what, int ms = 10000) {
        return vxn::test::PumpUntil([&] { return held(what) == 1; }, ms);
    }

    StandInLogind m_standIn;
    vxn::test::TempDir m_dir;
    std::string m_src = m_dir.file("src");
    std::string m_journal = m_dir.file("transact.vxn");
    std::string m_out = m_dir.file("out.txt");
    vxn::test::Runs m_runs;
    QElapsedTimer m_clock; // since the start of the run
};

} // namespace

TEST_F(VxnCopyInhibitTest, ALongBatchHoldsTheLocksAfterThreeSecondsAndGivesThemBackAtItsEnd) {
    // 2 MiB at 400 KB/s: about 5 s.
    const pid_t pid = start({}, makeSources(2, 1024), 400);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(locks().empty()) << "nothing in the first seconds";

    // The sleep lock is taken first, the shutdown delay right after it.
    ASSERT_TRUE(waitForHeld("shutdown"));
    EXPECT_GE(m_clock.elapsed(), 3000);
    EXPECT_EQ(held("sleep"), 1);
    const auto taken = locks();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].what, QStringLiteral("sleep"));
    EXPECT_EQ(taken[0].mode, QStringLiteral("block"));
    EXPECT_EQ(taken[0].who, QStringLiteral("Vexanor"));
    EXPECT_EQ(taken[0].why, QStringLiteral("Copying 2 files"));
    EXPECT_EQ(taken[1].what, QStringLiteral("shutdown"));
    EXPECT_EQ(taken[1].mode, QStringLiteral("delay"));

    const Outcome r = finish(pid);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // vxn-copy ends its helper before it exits: nothing is left holding a lock.
    EXPECT_EQ(held("sleep"), 0);
    EXPECT_EQ(held("shutdown"), 0);
    EXPECT_EQ(locks().size(), 2u);
    EXPECT_EQ(r.out.find("Can't keep"), std::string::npos) << r.out;
}

TEST_F(VxnCopyInhibitTest, AShortBatchTakesNoLock) {
    // 600 KiB at 400 KB/s: about 1.5 s.
    const Outcome r = finish(start({}, makeSources(1, 600), 400));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    ASSERT_GE(m_clock.elapsed(), 1000) << "the copy was not slowed down";
    EXPECT_TRUE(locks().empty());
}

TEST_F(VxnCopyInhibitTest, NoInhibitTakesNoLockInALongBatch) {
    // 2 MiB at 500 KB/s: about 4 s.
    const Outcome r = finish(start({"--no-inhibit"}, makeSources(2, 1024), 500));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    ASSERT_GE(m_clock.elapsed(), 3500) << "the copy was not slowed down";
    EXPECT_TRUE(locks().empty());
}

TEST_F(VxnCopyInhibitTest, CtrlZGivesTheLocksBackAndContinueTakesThemAgain) {
    // 3 MiB at 500 KB/s: about 6 s of copying. Ctrl+Z and fg signal the whole job, the helper too.
    vxn::test::RunSetup job;
    job.ownProcessGroup = true;
    const pid_t pid = start({}, makeSources(1, 3072), 500, job);
    ASSERT_TRUE(waitForHeld("shutdown"));
    ::kill(-pid, SIGTSTP);
    ASSERT_TRUE(vxn::test::PumpUntil([&] { return StateOfProcess(pid) == 'T'; }, 5000))
        << "Ctrl+Z stops the process";
    EXPECT_EQ(held("sleep"), 0) << "given back before the process stopped";
    EXPECT_EQ(held("shutdown"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(locks().size(), 2u) << "none taken while stopped";

    ::kill(-pid, SIGCONT);
    ASSERT_TRUE(waitForHeld("shutdown", 5000)) << "taken again at once";
    EXPECT_EQ(held("sleep"), 1);
    const auto taken = locks();
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken[2].why, QStringLiteral("Copying 1 file"));

    const Outcome r = finish(pid);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(held("sleep"), 0);
    EXPECT_EQ(held("shutdown"), 0);
}

TEST_F(VxnCopyInhibitTest, AShutdownStopsTheBatchWithItsJournalSavedAndThenLetsTheMachineGo) {
    // 3 MiB at 400 KB/s: a shutdown after 3 s finds the first file in progress and the second waiting.
    const std::vector<std::string> sources = makeSources(2, 1536);
    const pid_t pid = start({}, sources, 400);
    ASSERT_TRUE(waitForHeld("shutdown"));
    m_standIn.announceShutdown();

    const Outcome r = finish(pid);
    EXPECT_EQ(r.exitCode, 4) << "interrupted\n" << r.out;
    EXPECT_NE(r.out.find("Copying has been interrupted!"), std::string::npos) << r.out;
    EXPECT_EQ(held("shutdown"), 0) << "the shutdown waits no longer";
    EXPECT_EQ(held("sleep"), 0);
    EXPECT_TRUE(vxn::test::Exists(m_dir.file("dst/a.vx"))) << "the partial file is kept";
    std::vector<std::string> pending;
    for (const JournalEntry& e : Journal(m_journal).journalLoad().entries)
        pending.push_back(e.source);
    std::sort(pending.begin(), pending.end());
    EXPECT_EQ(pending, sources) << "the unfinished source and the one not reached wait for the next run";
}

// With --quiet the helper says nothing either.
class VxnCopyWithoutBusTest : public VxnCopyInhibitTest, public ::testing::WithParamInterface<bool> {};

TEST_P(VxnCopyWithoutBusTest, TheCopyGoesOnAndOneLineTellsWhyNoLockWasTaken) {
    const bool quiet = GetParam();
    vxn::test::RunSetup setup;
    setup.errFile = m_dir.file("err.txt");
    setup.environment = {"DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + m_dir.file("no-bus")};
    // 2 MiB at 500 KB/s: about 4 s.
    const Outcome r = finish(start(quiet ? std::vector<std::string>{"--quiet"} : std::vector<std::string>{},
                                   makeSources(2, 1024), 500, setup));
    const std::string err = vxn::test::ReadFile(setup.errFile);
    ASSERT_EQ(r.exitCode, 0) << r.out << err;
    ASSERT_GE(m_clock.elapsed(), 3500) << "the copy was not slowed down";
    EXPECT_TRUE(vxn::test::Exists(m_dir.file("dst/b")));
    if (quiet) {
        EXPECT_EQ(err, "");
        return;
    }
    const auto lines = vxn::test::Lines(err);
    const auto told = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line == "Can't keep the computer from sleeping while copying: no system bus";
    });
    EXPECT_EQ(told, 1) << err;
    EXPECT_EQ(r.out.find("Can't keep"), std::string::npos) << "not a report line\n" << r.out;
}

INSTANTIATE_TEST_SUITE_P(Output, VxnCopyWithoutBusTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Quiet" : "Told"; });

} // namespace vxn::platform
