/*
 * Runs sh and sleep through SystemLauncher::run, whose last argument is a timeout in milliseconds,
 * and checks what the result records: captured standard output and error apart, the exit code, and
 * whether the program started and whether it finished before the timeout. findExecutable is
 * checked against the search path.
 */
#include "platform/systemlauncher.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace vxn::platform {

namespace {

// Runs small real programs (no desktop applications) to check how a run ends.
TEST(SystemLauncher, RunReportsExitCodeAndOutput) {
    SystemLauncher launcher;
    // Each stream gets one line, so output must hold only "out\n" and errorOutput only "err\n".
    const auto ok = launcher.run(QStringLiteral("sh"),
                                 {QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2")}, 5000);
    EXPECT_TRUE(ok.succeeded());
    EXPECT_EQ(ok.output, QStringLiteral("out\n"));
    EXPECT_EQ(ok.errorOutput, QStringLiteral("err\n"));

    // A non-zero exit still counts as started and finished; only succeeded() turns false, which
    // tells a failing tool from one that never ran.
    const auto failed =
        launcher.run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}, 5000);
    EXPECT_TRUE(failed.started);
    EXPECT_TRUE(failed.finished);
    EXPECT_EQ(failed.exitCode, 3);
    EXPECT_FALSE(failed.succeeded());

    const auto missing = launcher.run(QStringLiteral("/nonexistent/program"), {}, 5000);
    EXPECT_FALSE(missing.started);
}

TEST(SystemLauncher, ToolWaitingForInputSeesEndOfFileInsteadOfHanging) {
    SystemLauncher launcher;
    QElapsedTimer clock;
    clock.start();
    // A tool asking for a password reads standard input; it must not wait for the timeout.
    const auto r = launcher.run(QStringLiteral("sh"),
                                {QStringLiteral("-c"), QStringLiteral("read answer; exit 7")}, 30000);
    // exit 7 is reached only once read returns, and the 10 s bound, far under the 30 s timeout,
    // shows it returned at once.
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 7);
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST(SystemLauncher, RunLongerThanTheTimeoutIsStopped) {
    SystemLauncher launcher;
    QElapsedTimer clock;
    clock.start();
    // With a 300 ms timeout the run is cut short: started, not finished, and back well before
    // sleep's 30 s.
    const auto r = launcher.run(QStringLiteral("sleep"), {QStringLiteral("30")}, 300);
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.finished);
    EXPECT_FALSE(r.succeeded());
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST(SystemLauncher, FindsProgramsOnPath) {
    SystemLauncher launcher;
    // An empty path means the name was not found.
    EXPECT_FALSE(launcher.findExecutable(QStringLiteral("sh")).isEmpty());
    EXPECT_TRUE(launcher.findExecutable(QStringLiteral("no-such-program-vexanor")).isEmpty());
}

} // namespace

} // namespace vxn::platform
