// The sleep inhibitor against a stand-in logind on a private system bus.

#include "platform/sleepinhibitor.h"
#include "tests/platform/fakelogind.h"
#include "tests/platform/fakeportal.h"
#include "tests/support/qttesttools.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace vxn::platform {

namespace {

using test::FakeLogind;

class SleepInhibitorTest : public ::testing::Test {
  public:
    // A failed registration of the logind on the private bus is reported here, before any
    // inhibitor is built.
    SleepInhibitorTest() { EXPECT_TRUE(m_standIn.registered); }
    void announceShutdown() { m_standIn.announceShutdown(); }

    test::StandInLogind m_standIn;
    // Binds to a member of m_standIn, so it has to be declared after m_standIn, which is
    // constructed first.
    FakeLogind& m_logind = m_standIn.logind;
};

} // namespace

TEST_F(SleepInhibitorTest, HoldsASleepBlockAndAShutdownDelayExactlyWhileHeld) {
    SleepInhibitor inhibitor;
    QSignalSpy problems(&inhibitor, &SleepInhibitor::problem);
    inhibitor.hold(12);
    EXPECT_TRUE(inhibitor.holding());
    const auto locks = m_logind.locks();
    ASSERT_EQ(locks.size(), 2u);
    EXPECT_EQ(locks[0].what, QStringLiteral("sleep"));
    EXPECT_EQ(locks[0].mode, QStringLiteral("block"));
    EXPECT_EQ(locks[0].who, QStringLiteral("Vexanor"));
    // The reason text carries the file count: hold(12) gives "Copying 12 files", while hold(1)
    // below gives the singular "Copying 1 file".
    EXPECT_EQ(locks[0].why, QStringLiteral("Copying 12 files"));
    EXPECT_EQ(locks[1].what, QStringLiteral("shutdown"));
    EXPECT_EQ(locks[1].mode, QStringLiteral("delay"));
    EXPECT_EQ(m_logind.heldOf(QStringLiteral("sleep")), 1);
    EXPECT_EQ(m_logind.heldOf(QStringLiteral("shutdown")), 1);

    inhibitor.hold(3); // held already: no second lock
    EXPECT_EQ(m_logind.locks().size(), 2u);

    inhibitor.release();
    EXPECT_FALSE(inhibitor.holding());
    EXPECT_EQ(m_logind.heldOf(QStringLiteral("sleep")), 0);
    EXPECT_EQ(m_logind.heldOf(QStringLiteral("shutdown")), 0);

    // The log of taken locks only grows, so this new sleep lock is entry 2 after the first two.
    inhibitor.hold(1);
    EXPECT_EQ(m_logind.locks()[2].why, QStringLiteral("Copying 1 file"));
    EXPECT_EQ(m_logind.heldOf(QStringLiteral("sleep")), 1);
    EXPECT_TRUE(problems.isEmpty());
}

TEST_F(SleepInhibitorTest, ALockIsGivenBackWhenTheInhibitorGoes) {
    {
        SleepInhibitor inhibitor;
        // Leaving the block destroys the inhibitor while it holds, so both locks must be returned
        // without a call to release.
        inhibitor.hold(5);
        EXPECT_EQ(m_logind.heldOf(QStringLiteral("sleep")), 1);
    }
    EXPECT_EQ(m_logind.heldOf(QStringLiteral("sleep")), 0);
    EXPECT_EQ(m_logind.heldOf(QStringLiteral("shutdown")), 0);
}

TEST_F(SleepInhibitorTest, TurnedOffItTakesNoLock) {
    SleepInhibitor inhibitor;
    inhibitor.setEnabled(false);
    // While disabled, hold requests no lock at all.
    inhibitor.hold(5);
    EXPECT_FALSE(inhibitor.holding());
    EXPECT_TRUE(m_logind.locks().empty());
    inhibitor.setEnabled(true);
    inhibitor.hold(5);
    inhibitor.setEnabled(false); // turned off while held: given back at once
    EXPECT_EQ(m_logind.heldOf(QStringLiteral("sleep")), 0);
}

TEST_F(SleepInhibitorTest, PrepareForShutdownAsksTheBatchToStopWhileALockIsHeld) {
    SleepInhibitor inhibitor;
    QSignalSpy shutdown(&inhibitor, &SleepInhibitor::shutdownComing);
    inhibitor.hold(5);
    announceShutdown();
    // The shutdown signal arrives asynchronously over D-Bus, so the event loop is pumped for up to
    // 5000 ms.
    EXPECT_TRUE(vxn::test::PumpUntil([&] { return shutdown.count() == 1; }, 5000));

    inhibitor.release();
    announceShutdown();
    // Absence cannot be waited for, so a fixed 200 ms gives a stray signal time to arrive.
    QTest::qWait(200);
    EXPECT_EQ(shutdown.count(), 1) << "without a batch there is nothing to stop";
}

TEST_F(SleepInhibitorTest, ARefusedLockIsOneProblemAndNoFailure) {
    // The logind now rejects the inhibit call; the inhibitor must emit problem once with its fixed
    // prefix and stay not holding.
    m_logind.refuse = true;
    SleepInhibitor inhibitor;
    QSignalSpy problems(&inhibitor, &SleepInhibitor::problem);
    inhibitor.hold(5);
    EXPECT_FALSE(inhibitor.holding());
    ASSERT_EQ(problems.count(), 1);
    EXPECT_TRUE(problems[0][0].toString().startsWith(
        QStringLiteral("Can't keep the computer from sleeping while copying: ")))
        << problems[0][0].toString().toStdString();
}

TEST(SleepInhibitorInASandbox, TheDesktopPortalInhibitsSuspendAndItsRequestIsClosedAtTheEnd) {
    test::StandInPortal standIn;
    ASSERT_TRUE(standIn.registered);
    // SNAP is set only around construction and hold, so later tests see the normal environment.
    qputenv("SNAP", "/snap/vexanor/1"); // as inside a Snap
    SleepInhibitor inhibitor;
    QSignalSpy problems(&inhibitor, &SleepInhibitor::problem);
    inhibitor.hold(7);
    qunsetenv("SNAP");
    EXPECT_TRUE(inhibitor.holding());
    const auto calls = standIn.portal.calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].flags, 4u) << "suspend";
    EXPECT_EQ(calls[0].reason, QStringLiteral("Copying 7 files"));
    // The portal's request object stays open while the inhibitor holds and is closed exactly once
    // on release.
    EXPECT_EQ(standIn.portal.request->closed.load(), 0);
    inhibitor.release();
    EXPECT_FALSE(inhibitor.holding());
    EXPECT_EQ(standIn.portal.request->closed.load(), 1);
    EXPECT_TRUE(problems.isEmpty());
}

TEST(SleepInhibitorWithoutLogind, AMissingServiceIsOneProblem) {
    // No logind is registered for this test, so hold takes nothing and emits exactly one problem.
    SleepInhibitor inhibitor;
    QSignalSpy problems(&inhibitor, &SleepInhibitor::problem);
    inhibitor.hold(5);
    EXPECT_FALSE(inhibitor.holding());
    EXPECT_EQ(problems.count(), 1);
}

} // namespace vxn::platform
