// The window's batch and the desktop: it holds the sleep inhibitor of a stand-in logind exactly
// while it runs, a shutdown that logind announces stops it as the close box does, and its progress
// shows on the program's dock entry.

#include "gui/batch/batchcontroller.h"
#include "gui/batch/conflictdialog.h"
#include "tests/gui/windowfixture.h"
#include "tests/platform/fakelogind.h"
#include "tests/platform/launcherlistener.h"
#include "tests/support/qttesttools.h"

#include <QFile>
#include <QSignalSpy>

namespace vxn::gui {

namespace {

using platform::test::StandInLogind;

class WindowDesktopTest : public WindowTest {
  public:
    WindowDesktopTest() {
        EXPECT_TRUE(m_standIn.registered);
        m_out = m_tmp.filePath(QStringLiteral("out"));
        QDir().mkpath(m_out);
        m_window.setTargetFolder(m_out);
    }
    BatchController* batch() { return m_window.batch(); }
    int held(const char* what) const { return m_standIn.logind.heldOf(QLatin1String(what)); }
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Starts a batch of the three files of driveA whose second meets a target that is already
    // there: the conflict question keeps the batch running until it is answered.
    void startBatchThatAsks() {
        Write(m_out + QStringLiteral("/b.txt"), "an older b");
        selectFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")});
        QTest::mouseClick(m_window.copyButton(), Qt::LeftButton);
        ASSERT_TRUE(
            WaitFor([] { return qobject_cast<ConflictDialog*>(QApplication::activeModalWidget()); }, 10000));
    }

    StandInLogind m_standIn;
    QString m_out;
};

} // namespace

TEST_F(WindowDesktopTest, TheLockIsHeldWhileTheBatchRunsAndGivenBackAtItsEnd) {
    EXPECT_EQ(held("sleep"), 0);
    startBatchThatAsks();
    EXPECT_TRUE(batch()->running());
    EXPECT_EQ(held("sleep"), 1);
    EXPECT_EQ(held("shutdown"), 1);
    EXPECT_EQ(m_standIn.logind.locks()[0].why, QStringLiteral("Copying 3 files"));

    qobject_cast<ConflictDialog*>(QApplication::activeModalWidget())->reject(); // the close box: skip it
    ASSERT_TRUE(WaitFor([&] { return !batch()->running(); }, 10000));
    EXPECT_EQ(held("sleep"), 0);
    EXPECT_EQ(held("shutdown"), 0);
    EXPECT_EQ(m_standIn.logind.locks().size(), 2u);
}

TEST_F(WindowDesktopTest, AShutdownStopsTheBatchWithItsJournalSavedAndThenLetsTheMachineGo) {
    startBatchThatAsks();
    m_standIn.announceShutdown();
    ASSERT_TRUE(WaitFor([&] { return !batch()->running(); }, 10000));
    EXPECT_TRUE(WaitFor([&] { return held("shutdown") == 0; }, 5000)) << "the shutdown waits no longer";
    EXPECT_EQ(held("sleep"), 0);
    EXPECT_TRUE(QFile::exists(m_out + QStringLiteral("/a.txt"))) << "what was copied is kept";
    // The file the question was about and the one not reached wait in the journal for the next start.
    QStringList pending = journalSources();
    pending.sort();
    EXPECT_EQ(pending,
              (QStringList{m_driveA + QStringLiteral("/b.txt"), m_driveA + QStringLiteral("/c.txt")}));
}

TEST_F(WindowDesktopTest, TurnedOffInTheOptionsTheBatchTakesNoLock) {
    platform::WindowOptions options = m_window.options();
    options.keepAwake = false;
    m_window.setOptions(options);
    startBatchThatAsks();
    EXPECT_TRUE(m_standIn.logind.locks().empty());
    qobject_cast<ConflictDialog*>(QApplication::activeModalWidget())->reject();
    ASSERT_TRUE(WaitFor([&] { return !batch()->running(); }, 10000));
}

TEST_F(WindowDesktopTest, TheDockEntryShowsTheBatchsProgressWhileItRunsAndNothingAfter) {
    platform::test::LauncherListener dock;
    ASSERT_TRUE(dock.listening);
    startBatchThatAsks();
    ASSERT_TRUE(WaitFor([&] { return !dock.updates.isEmpty(); }, 5000)) << "the 500 ms tick shows it";
    EXPECT_EQ(dock.updates[0].appUri, QStringLiteral("application://vexanor.desktop"));
    EXPECT_TRUE(dock.updates[0].visible);
    EXPECT_GT(dock.updates[0].progress, 0.0) << "a.txt is copied";
    EXPECT_LT(dock.updates[0].progress, 1.0);

    qobject_cast<ConflictDialog*>(QApplication::activeModalWidget())->reject();
    ASSERT_TRUE(WaitFor([&] { return !batch()->running(); }, 10000));
    ASSERT_TRUE(WaitFor([&] { return !dock.updates.last().visible; }, 5000)) << "the bar goes at the end";
}

} // namespace vxn::gui
