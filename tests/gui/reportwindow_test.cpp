// The report window's "Open Log": offered once the report log exists, and handed to the desktop
// through the window's launcher.

#include "gui/batch/batchcontroller.h"
#include "gui/batch/reportwindow.h"
#include "tests/gui/desktopfixture.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QUrl>

namespace vxn::gui {

namespace {

// Gives every test its own report log under the temporary folder, plus helpers to open the report
// window and find its log button.
class ReportLogTest : public DesktopWindowTest {
  public:
    // Only the folder for the log is made, not the file, so each test starts with no log until
    // makeLog() writes one.
    ReportLogTest() {
        // A log of this test's own: the window's default one is shared by the whole test program.
        m_log = m_tmp.filePath(QStringLiteral("state/report.log"));
        // QFile does not create folders; without this makeLog() could not open the file for
        // writing.
        QDir().mkpath(m_tmp.filePath(QStringLiteral("state")));
        batch()->setReportLogPath(m_log);
        m_window.setTargetFolder(m_tmp.filePath(QStringLiteral("out")));
    }
    BatchController* batch() const { return m_window.batch(); }
    // Returns null if the menu opened no report window; tests check that before going on.
    ReportWindow* openReport() {
        menus().viewReport->trigger();
        return batch()->reportWindow();
    }
    // Found by its object name; null if the report has no such button.
    QPushButton* logButton(ReportWindow* report) const {
        return report->findChild<QPushButton*>(QStringLiteral("cmdLog"));
    }
    void makeLog() {
        QFile f(m_log);
        // A failing ASSERT here ends only this helper; the calling test keeps running with the
        // failure recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The QFile closes when it leaves scope, so the line is on disk before the report looks
        // for it.
        f.write("[10:00:00] File copied!\n");
    }

    QString m_log;
};

} // namespace

// A disabled button still shows its label, and a click on it reaches no handler, so the launcher
// records nothing.
TEST_F(ReportLogTest, WithoutALogFileTheButtonIsOffAndOpensNothing) {
    ReportWindow* report = openReport();
    ASSERT_NE(report, nullptr);
    QPushButton* button = logButton(report);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Open &Log"));
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(m_launcher.opened.isEmpty());

    // No log at all (no place for it): the same.
    report->close();
    // The close must drop the controller's window, so the next openReport() builds a new one that
    // reads the emptied path.
    ASSERT_TRUE(WaitFor([&] { return batch()->reportWindow() == nullptr; }));
    batch()->setReportLogPath(QString());
    report = openReport();
    EXPECT_FALSE(logButton(report)->isEnabled());
}

TEST_F(ReportLogTest, TheButtonOpensTheLogFileThroughTheLauncher) {
    makeLog();
    ReportWindow* report = openReport();
    QPushButton* button = logButton(report);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(m_launcher.opened.size(), 1);
    EXPECT_EQ(m_launcher.opened[0], QUrl::fromLocalFile(m_log));
    EXPECT_TRUE(m_launcher.opened[0].isLocalFile());

    // A log removed meanwhile is not handed over: the button turns off instead.
    QFile::remove(m_log);
    // The click checks the file again: with it gone, nothing is handed to the launcher and the
    // button is turned off.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(m_launcher.opened.size(), 1);
    EXPECT_FALSE(button->isEnabled());
}

// The menu, triggered again, returns the same window rather than a new one, and the button is
// re-evaluated against the file.
TEST_F(ReportLogTest, AnOpenReportOffersTheLogOnceItExists) {
    ReportWindow* report = openReport();
    ASSERT_FALSE(logButton(report)->isEnabled());
    makeLog();
    // Brought forward by the menu again: the button follows the file.
    menus().viewReport->trigger();
    EXPECT_EQ(batch()->reportWindow(), report);
    EXPECT_TRUE(logButton(report)->isEnabled());
}

TEST_F(ReportLogTest, ABatchWritesTheLogAndTheOpenReportOffersIt) {
    ReportWindow* report = openReport();
    ASSERT_FALSE(logButton(report)->isEnabled());
    pane()->clearSelection();
    selectFiles({QStringLiteral("a.txt")});
    // The spy is attached before the click, so a quickly finishing batch cannot emit unseen.
    QSignalSpy finished(batch(), &BatchController::finished);
    QTest::mouseClick(m_window.copyButton(), Qt::LeftButton);
    // A real copy may take longer than WaitFor's default 5000 ms.
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }, 20000));
    QFile log(m_log);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Done: "))) << text.toStdString();
    // The report is not brought forward again here, so the button must have turned on by itself
    // when the batch wrote the log.
    EXPECT_TRUE(logButton(report)->isEnabled());
}

TEST_F(ReportLogTest, TheTextStillFillsTheWindowAndTheButtonCoversNoText) {
    makeLog();
    ReportWindow* report = openReport();
    // At each size the text box must still fill the whole window and the button must sit over its
    // frame, off the viewport, in its bottom right quarter.
    for (const QSize size : {QSize(520, 360), QSize(300, 160), QSize(800, 600)}) {
        report->resize(size);
        // Lets the layout apply the resize before the geometries are read.
        QCoreApplication::processEvents();
        QPlainTextEdit* text = report->textBox();
        EXPECT_EQ(text->geometry(), report->rect()) << size.width();
        // The button is a child of the text box, so its geometry is compared with the box's own
        // rect, not the window's.
        const QRect button = logButton(report)->geometry(); // in the text box
        EXPECT_TRUE(text->rect().contains(button)) << size.width();
        EXPECT_FALSE(text->viewport()->geometry().intersects(button)) << size.width();
        EXPECT_GT(button.left(), text->width() / 2) << "bottom right";
        EXPECT_GT(button.top(), text->height() / 2) << "bottom right";
    }
}

} // namespace vxn::gui
