// The status line keeps the start and the end of a line too long for it: the file name, and the
// batch's percentage and time left.

#include "gui/window/statuslabel.h"
#include "tests/gui/windowfixture.h"

#include <gtest/gtest.h>

namespace vxn::gui {

namespace {

const QString kLong = QStringLiteral("holiday-video-2019.mts... [13437 KB/s] - file 971 of 3,000, 60.6 MB of "
                                     "187.5 MB (32 %), 3 min left");

} // namespace

TEST(StatusLabelTest, ALongLineLosesItsMiddleAndKeepsBothEnds) {
    StatusLabel label;
    label.setFrameShape(QFrame::Box);
    label.resize(302, 17);
    label.setText(kLong);
    const QString shown = label.shownText();
    EXPECT_NE(shown, kLong);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("holiday"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("3 min left"))) << shown.toStdString();
    EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), label.contentsRect().width());
    EXPECT_EQ(label.text(), kLong); // what the line says stays whole

    label.resize(2000, 17);
    EXPECT_EQ(label.shownText(), kLong);
    label.setText(QStringLiteral("Please wait..."));
    label.resize(302, 17);
    EXPECT_EQ(label.shownText(), QStringLiteral("Please wait..."));
}

TEST_F(WindowTest, TheStatusLineShowsBothEndsOfALongLine) {
    auto* status = qobject_cast<StatusLabel*>(m_window.statusLine());
    ASSERT_NE(status, nullptr);
    static_cast<BatchWindow&>(m_window).showStatus(kLong);
    EXPECT_EQ(status->text(), kLong);
    EXPECT_TRUE(status->shownText().endsWith(QStringLiteral("3 min left")));
}

} // namespace vxn::gui
