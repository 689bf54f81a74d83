// Small faults of the main window: F1 on a desktop that cannot show the manual says where it is,
// and the report window opens wholly on the screen that holds the main window.

#include "gui/batch/batchcontroller.h"
#include "gui/batch/reportwindow.h"
#include "gui/window/centreonscreen.h"
#include "gui/window/launchercommands.h"
#include "tests/gui/desktopfixture.h"

#include <QScreen>

namespace vxn::gui {

namespace {

class WindowFaultsTest : public DesktopWindowTest {
  public:
    QRect available() const { return m_window.screen()->availableGeometry(); }
    ReportWindow* openReport() {
        menus().viewReport->trigger();
        ReportWindow* report = m_window.batch()->reportWindow();
        if (report) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(report));
        }
        return report;
    }
    void closeReport() {
        if (ReportWindow* report = m_window.batch()->reportWindow())
            report->close();
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_window.batch()->reportWindow() == nullptr; }));
    }
};

TEST_F(WindowFaultsTest, F1WithoutAViewerShowsWhereTheManualIs) {
    const QString bin = m_tmp.filePath(QStringLiteral("bin"));
    MakeFiles(bin, {QStringLiteral("vxn.html")});
    m_window.services()->setProgramFolder(bin);
    m_launcher.openSucceeds = false;

    QTest::keyClick(&m_window, Qt::Key_F1);
    ASSERT_EQ(m_launcher.opened.size(), 1) << "the desktop is asked first";
    ASSERT_EQ(m_dialogs.messages.size(), 1);
    const ScriptedDialogs::Message& m = m_dialogs.messages[0];
    EXPECT_EQ(m.icon, QMessageBox::Information);
    EXPECT_EQ(m.title, QStringLiteral("Help"));
    EXPECT_TRUE(m.text.endsWith(bin + QStringLiteral("/vxn.html"))) << m.text.toStdString();
    EXPECT_EQ(m.text, LauncherCommands::helpNotOpenedText(bin + QStringLiteral("/vxn.html")));

    // A desktop that takes the manual gets no message.
    m_launcher.openSucceeds = true;
    menus().helpContents->trigger();
    EXPECT_EQ(m_launcher.opened.size(), 2);
    EXPECT_EQ(m_dialogs.messages.size(), 1);
}

TEST(FitInside, ARectangleIsMovedAndCutToLieInsideTheArea) {
    const QRect area(100, 50, 800, 600);
    struct Case {
        QRect frame;
        QRect expected;
    };
    const Case cases[] = {
        {{200, 100, 300, 200}, {200, 100, 300, 200}}, // already inside
        {{-50, 20, 300, 200}, {100, 50, 300, 200}},   // off the top left
        {{800, 600, 300, 200}, {600, 450, 300, 200}}, // off the bottom right
        {{0, 0, 1000, 900}, {100, 50, 800, 600}},     // larger than the area
        {{850, 100, 900, 100}, {100, 100, 800, 100}}, // too wide, off to the right
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitInside(c.frame, area), c.expected) << c.frame.x() << "," << c.frame.y();
}

TEST_F(WindowFaultsTest, TheReportOpensWhollyOnTheScreenOfTheMainWindow) {
    const QRect free = available();
    // The main window in each corner of the screen and in its middle.
    const QPoint corners[] = {free.topLeft(),
                              free.bottomRight() - QPoint(m_window.frameGeometry().width() - 1,
                                                          m_window.frameGeometry().height() - 1),
                              {free.left(), free.bottom() - m_window.frameGeometry().height() + 1},
                              {free.right() - m_window.frameGeometry().width() + 1, free.top()},
                              free.center()};
    for (const QPoint& corner : corners) {
        m_window.move(corner);
        // A window manager may keep the window from a corner; the report is placed wherever it is.
        (void)QTest::qWaitFor([&] { return m_window.frameGeometry().topLeft() == corner; });
        ReportWindow* report = openReport();
        ASSERT_NE(report, nullptr);
        EXPECT_TRUE(free.contains(report->frameGeometry()))
            << "at " << corner.x() << "," << corner.y() << ": report at " << report->frameGeometry().x()
            << "," << report->frameGeometry().y() << " " << report->frameGeometry().width() << "x"
            << report->frameGeometry().height();
        // It stays over the main window as far as the screen lets it.
        EXPECT_TRUE(report->frameGeometry().intersects(m_window.frameGeometry()));
        closeReport();
    }
}

TEST_F(WindowFaultsTest, AReportLargerThanTheScreenIsMadeToFit) {
    ReportWindow report(QStringLiteral("text"), QIcon(), QString(), &m_window);
    report.resize(available().width() + 300, available().height() + 200);
    PlaceOverOwner(&report, &m_window);
    EXPECT_TRUE(available().contains(report.frameGeometry()));
    report.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&report));
    EXPECT_TRUE(available().contains(report.frameGeometry()));
}

} // namespace

} // namespace vxn::gui
