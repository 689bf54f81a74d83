// vxn-copy's sleep lock from the outside: when the helper starts, with what, and that closing its
// input ends it. A stand-in helper (a shell script) records its starts and the end of its input; the
// batch's clock is given, so that no test waits for the real seconds.

#include "cli/keepawake.h"
#include "tests/support/tempdir.h"
#include "tests/support/textlines.h"

#include <chrono>
#include <sys/stat.h>
#include <thread>

#include <gtest/gtest.h>

using namespace vxn;
using cli::KeepAwake;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

class KeepAwakeTest : public ::testing::Test {
  protected:
    // A helper that writes its arguments to "started", waits for the end of its input and then
    // writes "ended"; `early` ends it at once with that status instead, as one that took no lock.
    void installHelper(const std::string& folder, int early = -1) {
        ::mkdir(folder.c_str(), 0755);
        const std::string path = folder + "/vxn-keepawake";
        // Without early, the script blocks in cat until its input closes and then writes "ended".
        // With early, it exits before that echo, so "ended" is never written.
        const std::string wait = early >= 0 ? "exit " + std::to_string(early) : "cat >/dev/null";
        test::WriteFile(path, "#!/bin/sh\necho \"$*\" >>'" + dir.file("started") + "'\n" + wait +
                                  "\necho ended >>'" + dir.file("ended") + "'\n");
        ::chmod(path.c_str(), 0755);
    }
    // Each start appends one line of arguments, so the number of lines is the number of starts.
    std::vector<std::string> started() const { return test::Lines(test::ReadFile(dir.file("started"))); }
    int ended() const { return int(test::Lines(test::ReadFile(dir.file("ended"))).size()); }
    // The script writes its arguments a moment after it was started.
    bool waitForStarts(std::size_t n) const {
        // The check polls every 5 ms for up to 10 s. It is true only if exactly n starts were
        // recorded, so an extra start also fails.
        const auto until = std::chrono::steady_clock::now() + seconds(10);
        while (started().size() < n && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(milliseconds(5));
        return started().size() == n;
    }
    std::unique_ptr<KeepAwake> make(int files, bool quiet, const std::string& folder) {
        // Every report line handed to the callback is collected in problems. t0 is given as the
        // moment the batch started.
        return std::make_unique<KeepAwake>(
            files, quiet, [this](const std::string& line) { problems.push_back(line); }, folder, t0);
    }

    test::TempDir dir;
    std::string bin = dir.file("bin");
    KeepAwake::Clock::time_point t0 = KeepAwake::Clock::now();
    std::vector<std::string> problems;
};

} // namespace

TEST(KeepAwakeHelperPaths, BesideTheProgramThenInTheInstalledLibFolder) {
    struct Case {
        std::string folder;
        std::vector<std::string> paths;
    };
    // Each case gives two paths: the helper inside the given folder, then
    // lib/vexanor/vxn-keepawake under that folder's parent. For example, "/usr/bin" gives
    // "/usr/lib/vexanor/vxn-keepawake".
    const Case cases[] = {
        {"/usr/bin", {"/usr/bin/vxn-keepawake", "/usr/lib/vexanor/vxn-keepawake"}},
        {"/home/me/vexanor/build/bin",
         {"/home/me/vexanor/build/bin/vxn-keepawake", "/home/me/vexanor/build/lib/vexanor/vxn-keepawake"}},
        {"/opt/vexanor/bin", {"/opt/vexanor/bin/vxn-keepawake", "/opt/vexanor/lib/vexanor/vxn-keepawake"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepAwake::HelperPaths(c.folder), c.paths) << c.folder;
}

TEST_F(KeepAwakeTest, TheHelperStartsOnceTheBatchHasRunThreeSecondsAndEndsWithItsInput) {
    installHelper(bin);
    const auto keepAwake = make(12, false, bin);
    // After 2.9 s of running, nothing has started yet. The threshold is 3 s, reached exactly at
    // the next tick.
    keepAwake->tick(t0 + milliseconds(500));
    keepAwake->tick(t0 + milliseconds(2900));
    EXPECT_EQ(keepAwake->helper(), -1) << "a short batch starts no process";

    keepAwake->tick(t0 + seconds(3));
    const pid_t helper = keepAwake->helper();
    EXPECT_GT(helper, 0);
    ASSERT_TRUE(waitForStarts(1));
    EXPECT_EQ(started()[0], "--files 12");
    keepAwake->tick(t0 + milliseconds(3500));
    EXPECT_EQ(keepAwake->helper(), helper) << "one helper for the batch";
    EXPECT_EQ(ended(), 0) << "its input stays open while the batch runs";

    keepAwake->release();
    EXPECT_EQ(keepAwake->helper(), -1);
    // ended is already 1 right after release returns, so release returns only after the script saw
    // the end of its input, wrote its line and was reaped.
    EXPECT_EQ(ended(), 1) << "it saw the end of its input, and was reaped after it";
    keepAwake->tick(t0 + seconds(10));
    EXPECT_EQ(keepAwake->helper(), -1) << "nothing starts after the batch";
    EXPECT_EQ(started().size(), 1u);
    EXPECT_TRUE(problems.empty());
}

TEST_F(KeepAwakeTest, QuietIsPassedOn) {
    installHelper(bin);
    const auto keepAwake = make(1, true, bin);
    keepAwake->tick(t0 + seconds(4));
    ASSERT_TRUE(waitForStarts(1));
    EXPECT_EQ(started()[0], "--files 1 --quiet");
}

// Nothing is in bin itself. The helper is found under dir/lib/vexanor, the parent of bin plus
// lib/vexanor.
TEST_F(KeepAwakeTest, TheInstalledLayoutIsFoundFromTheProgramsBinFolder) {
    ::mkdir(dir.file("lib").c_str(), 0755);
    installHelper(dir.file("lib/vexanor"));
    ::mkdir(bin.c_str(), 0755);
    const auto keepAwake = make(3, false, bin);
    keepAwake->tick(t0 + seconds(3));
    EXPECT_GT(keepAwake->helper(), 0);
    EXPECT_TRUE(waitForStarts(1));
    EXPECT_TRUE(problems.empty());
}

TEST_F(KeepAwakeTest, APauseEndsTheHelperAndContinuingStartsItAgain) {
    installHelper(bin);
    const auto keepAwake = make(5, false, bin);
    keepAwake->tick(t0 + seconds(3));
    ASSERT_TRUE(waitForStarts(1));

    // The pause comes after 4 s of running. On resume, that run time is already past 3 s, so the
    // helper starts at once with the same arguments.
    keepAwake->pause(t0 + seconds(4));
    EXPECT_EQ(keepAwake->helper(), -1);
    EXPECT_EQ(ended(), 1) << "the locks are given back before the process stops";
    keepAwake->tick(t0 + seconds(30));
    EXPECT_EQ(keepAwake->helper(), -1) << "not while paused";

    keepAwake->resume(t0 + seconds(60));
    EXPECT_GT(keepAwake->helper(), 0) << "taken again at once";
    ASSERT_TRUE(waitForStarts(2));
    EXPECT_EQ(started()[1], "--files 5");
    keepAwake->release();
    EXPECT_EQ(ended(), 2);
}

TEST_F(KeepAwakeTest, TimePausedDoesNotCountAsTimeRun) {
    // The trace: 1 s of running, then paused from 1 s to 11 s. At 12.9 s the run time is 1 + 1.9 =
    // 2.9 s. At 13 s it reaches 3 s, and the helper starts.
    installHelper(bin);
    const auto keepAwake = make(2, false, bin);
    keepAwake->tick(t0 + seconds(1));
    keepAwake->pause(t0 + seconds(1));
    keepAwake->resume(t0 + seconds(11));
    EXPECT_EQ(keepAwake->helper(), -1);
    keepAwake->tick(t0 + milliseconds(12900));
    EXPECT_EQ(keepAwake->helper(), -1) << "2.9 s of copying";
    keepAwake->tick(t0 + seconds(13));
    EXPECT_GT(keepAwake->helper(), 0);
}

// With neither path present, one line names both paths. The later tick, pause and resume do not
// add a second line.
TEST_F(KeepAwakeTest, AMissingHelperIsOneReportLineAndNoFailure) {
    ::mkdir(bin.c_str(), 0755);
    const auto keepAwake = make(4, false, bin);
    keepAwake->tick(t0 + seconds(3));
    EXPECT_EQ(keepAwake->helper(), -1);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "Can't keep the computer awake: neither " + bin + "/vxn-keepawake nor " +
                               dir.path() + "/lib/vexanor/vxn-keepawake is there");
    keepAwake->tick(t0 + seconds(4));
    keepAwake->pause(t0 + seconds(5));
    keepAwake->resume(t0 + seconds(6));
    keepAwake->tick(t0 + seconds(7));
    EXPECT_EQ(problems.size(), 1u) << "said once";
}

// The file is there but not executable, so the single report line ends with the system's error
// text for the failed start.
TEST_F(KeepAwakeTest, AHelperThatCannotRunIsOneReportLine) {
    ::mkdir(bin.c_str(), 0755);
    test::WriteFile(bin + "/vxn-keepawake", "not a program");
    ::chmod((bin + "/vxn-keepawake").c_str(), 0644);
    const auto keepAwake = make(4, false, bin);
    keepAwake->tick(t0 + seconds(3));
    keepAwake->tick(t0 + seconds(4));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "Can't keep the computer awake: " + bin + "/vxn-keepawake: Permission denied");
}

TEST_F(KeepAwakeTest, AHelperThatEndsOnItsOwnIsReapedAndNotStartedAgain) {
    // Exit status 1 stops the script right after it records its start, without writing "ended".
    installHelper(bin, 1); // as one that found no bus: it said so itself
    const auto keepAwake = make(4, false, bin);
    keepAwake->tick(t0 + seconds(3));
    const pid_t helper = keepAwake->helper();
    ASSERT_GT(helper, 0);
    ASSERT_TRUE(waitForStarts(1));
    const auto until = std::chrono::steady_clock::now() + seconds(10);
    // Each tick gets a later time and the loop waits 5 ms between them, until tick notices that
    // the helper has exited and sets helper() to -1.
    for (int i = 4; keepAwake->helper() != -1 && std::chrono::steady_clock::now() < until; ++i) {
        std::this_thread::sleep_for(milliseconds(5));
        keepAwake->tick(t0 + seconds(i));
    }
    EXPECT_EQ(keepAwake->helper(), -1);
    // Signal 0 only tests whether the process exists. A zombie would still answer 0, so -1 shows
    // it was reaped.
    EXPECT_EQ(::kill(helper, 0), -1) << "reaped, no zombie left";
    keepAwake->pause(t0 + seconds(100));
    keepAwake->resume(t0 + seconds(101));
    keepAwake->tick(t0 + seconds(102));
    EXPECT_EQ(keepAwake->helper(), -1);
    EXPECT_EQ(started().size(), 1u);
    // A helper that exits on its own is neither started again nor reported by KeepAwake.
    EXPECT_TRUE(problems.empty()) << "the helper tells its own problem";
}
