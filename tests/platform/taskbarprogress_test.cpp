// The batch's progress as LauncherEntry updates on a private session bus, as a dock receives them.

#include "platform/taskbarprogress.h"
#include "tests/platform/launcherlistener.h"
#include "tests/support/qttesttools.h"

#include <QTest>

#include <gtest/gtest.h>

namespace vxn::platform {

using test::LauncherListener;

TEST(TaskbarProgressTest, ShowsTheShareDoneAtMostTwiceASecondAndClearsTheBar) {
    LauncherListener dock;
    ASSERT_TRUE(dock.listening);
    TaskbarProgress taskbar(QStringLiteral("vexanor.desktop"));
    EXPECT_EQ(taskbar.appUri(), QStringLiteral("application://vexanor.desktop"));

    taskbar.clear(); // nothing shown yet: nothing to take off
    taskbar.show(0.25);
    taskbar.show(0.30); // too soon after the last
    ASSERT_TRUE(vxn::test::PumpUntil([&] { return dock.updates.size() >= 1; }, 5000));
    QTest::qWait(100);
    ASSERT_EQ(dock.updates.size(), 1);
    EXPECT_EQ(dock.updates[0].appUri, QStringLiteral("application://vexanor.desktop"));
    EXPECT_DOUBLE_EQ(dock.updates[0].progress, 0.25);
    EXPECT_TRUE(dock.updates[0].visible);

    QTest::qWait(550);
    taskbar.show(1.7); // never past full
    taskbar.clear();   // the end always goes, however soon
    ASSERT_TRUE(vxn::test::PumpUntil([&] { return dock.updates.size() >= 3; }, 5000));
    EXPECT_DOUBLE_EQ(dock.updates[1].progress, 1.0);
    EXPECT_TRUE(dock.updates[1].visible);
    EXPECT_FALSE(dock.updates[2].visible);
    EXPECT_EQ(dock.updates.size(), 3);
}

} // namespace vxn::platform
