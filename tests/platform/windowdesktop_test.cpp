// The window's batch and the desktop: it holds the sleep inhibitor of a stand-in logind exactly
// while it runs, a shutdown that logind announces stops it as the close box does, its progress
// shows on the program's dock entry, and what happens while the window is behind others is told by
// notifications.

#include "engine/io/blockio.h"
#include "gui/batch/batchcontroller.h"
#include "gui/batch/conflictdialog.h"
#include "gui/batch/reportwindow.h"
#include "tests/gui/windowfixture.h"
#include "tests/platform/fakelogind.h"
#include "tests/platform/fakenotifications.h"
#include "tests/platform/launcherlistener.h"
#include "tests/support/qttesttools.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>

#include <chrono>
#include <thread>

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
    // ASSERT_TRUE compiles here because Write returns void; a failed open ends Write with a fatal
    // failure, and the caller goes on.
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Starts a batch of the three files of driveA whose second meets a target that is already
    // there: the conflict question keeps the batch running until it is answered.
    void startBatchThatAsks() {
        for (const char* name : {"/a.txt", "/c.txt"}) // left by an earlier batch of the test
            QFile::remove(m_out + QLatin1String(name));
        // With a.txt and c.txt gone, b.txt is the only name that meets an existing target, so
        // exactly one question comes.
        Write(m_out + QStringLiteral("/b.txt"), "an older b");
        // Cleared first so that nothing selected by an earlier step joins the batch.
        pane()->clearSelection();
        selectFiles({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")});
        QTest::mouseClick(m_window.copyButton(), Qt::LeftButton);
        // a.txt is already copied when the dialog shows, and the batch stays running until it is
        // answered, which gives each test a batch it can hold still.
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
    // The first lock taken is the sleep one; its reason counts the three selected files.
    EXPECT_EQ(m_standIn.logind.locks()[0].why, QStringLiteral("Copying 3 files"));

    qobject_cast<ConflictDialog*>(QApplication::activeModalWidget())->reject(); // the close box: skip it
    ASSERT_TRUE(WaitFor([&] { return !batch()->running(); }, 10000));
    EXPECT_EQ(held("sleep"), 0);
    EXPECT_EQ(held("shutdown"), 0);
    // locks() still lists both after they are given back: it records each taking, so two means
    // nothing was taken again.
    EXPECT_EQ(m_standIn.logind.locks().size(), 2u);
}

TEST_F(WindowDesktopTest, AShutdownStopsTheBatchWithItsJournalSavedAndThenLetsTheMachineGo) {
    startBatchThatAsks();
    m_standIn.announceShutdown();
    ASSERT_TRUE(WaitFor([&] { return !batch()->running(); }, 10000));
    // Checked only after the batch stopped: the shutdown's delay lock must go once the batch no
    // longer runs.
    EXPECT_TRUE(WaitFor([&] { return held("shutdown") == 0; }, 5000)) << "the shutdown waits no longer";
    EXPECT_EQ(held("sleep"), 0);
    // a.txt was copied before the question, so it survives the stop.
    EXPECT_TRUE(QFile::exists(m_out + QStringLiteral("/a.txt"))) << "what was copied is kept";
    // The file the question was about and the one not reached wait in the journal for the next start.
    QStringList pending = journalSources();
    // Sorted so the check does not depend on the order the journal keeps.
    pending.sort();
    EXPECT_EQ(pending,
              (QStringList{m_driveA + QStringLiteral("/b.txt"), m_driveA + QStringLiteral("/c.txt")}));
}

TEST_F(WindowDesktopTest, TurnedOffInTheOptionsTheBatchTakesNoLock) {
    // Turned off before the batch starts, so no lock is taken at any point of it.
    platform::WindowOptions options = m_window.options();
    options.keepAwake = false;
    m_window.setOptions(options);
    startBatchThatAsks();
    EXPECT_TRUE(m_standIn.logind.locks().empty());
    // The question is answered so that the batch ends before the fixture is torn down.
    qobject_cast<ConflictDialog*>(QApplication::activeModalWidget())->reject();
    ASSERT_TRUE(WaitFor([&] { return !batch()->running(); }, 10000));
}

TEST_F(WindowDesktopTest, TheDockEntryShowsTheBatchsProgressWhileItRunsAndNothingAfter) {
    // Listening before the batch starts, so the first update is not missed.
    platform::test::LauncherListener dock;
    ASSERT_TRUE(dock.listening);
    startBatchThatAsks();
    ASSERT_TRUE(WaitFor([&] { return !dock.updates.isEmpty(); }, 5000)) << "the 500 ms tick shows it";
    EXPECT_EQ(dock.updates[0].appUri, QStringLiteral("application://vexanor.desktop"));
    EXPECT_TRUE(dock.updates[0].visible);
    // Strictly between 0 and 1: a.txt is done while b.txt waits and c.txt is not reached.
    EXPECT_GT(dock.updates[0].progress, 0.0) << "a.txt is copied";
    EXPECT_LT(dock.updates[0].progress, 1.0);

    qobject_cast<ConflictDialog*>(QApplication::activeModalWidget())->reject();
    ASSERT_TRUE(WaitFor([&] { return !batch()->running(); }, 10000));
    // The last update must hide the bar once the batch is over.
    ASSERT_TRUE(WaitFor([&] { return !dock.updates.last().visible; }, 5000)) << "the bar goes at the end";
}

namespace {

// Data calls that take their time, so that a batch of three small files lasts about a second.
class SlowIo : public vxn::BlockIo {
  public:
    // Sleeps kWait before handing over to BlockIo's own call, so each data call costs at least 40
    // ms whatever its size.
    ssize_t pread(int fd, void* buffer, std::size_t count, std::int64_t offset) override {
        std::this_thread::sleep_for(kWait);
        return BlockIo::pread(fd, buffer, count, offset);
    }
    ssize_t copyRange(int in, std::int64_t inOffset, int out, std::int64_t outOffset,
                      std::size_t count) override {
        std::this_thread::sleep_for(kWait);
        return BlockIo::copyRange(in, inOffset, out, outOffset, count);
    }
    static constexpr std::chrono::milliseconds kWait{40};
};

// Batches slowed down so that they can be paused or put behind another window, as when the user
// works in another program.
class SlowBatchTest : public WindowDesktopTest {
  public:
    // Every later data call of the batch goes through m_slowIo, a member of this fixture.
    SlowBatchTest() { batch()->setBlockIo(&m_slowIo); }
    void putBehind() {
        // Another window is shown and activated; the notices hinge on the main window no longer
        // being the active one.
        m_other.resize(200, 100);
        m_other.show();
        m_other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_other));
        // Confirms the main window really lost activation, else the notice tests would test
        // nothing.
        ASSERT_FALSE(m_window.isActiveWindow());
    }
    // Copies three files of 1 MiB, which takes a while; with `behind`, another window is in front
    // meanwhile.
    void runSlowBatch(bool behind) {
        startSlowBatch();
        QElapsedTimer clock;
        clock.start();
        if (behind)
            putBehind();
        ASSERT_TRUE(WaitFor([&] { return !batch()->running(); }, 20000));
        // A run under 400 ms is taken to mean the SlowIo sleeps were never reached.
        ASSERT_GE(clock.elapsed(), 400) << "the data calls were not slowed down";
        // s3.bin, the last of the three, shows the whole batch ran to its end.
        ASSERT_TRUE(QFile::exists(m_out + QStringLiteral("/s3.bin")));
    }
    void startSlowBatch() {
        // Sources are rewritten and old targets removed each time, so one test can run several
        // slow batches without a conflict question.
        for (const QString& name : kSlowNames) {
            Write(m_driveA + QLatin1Char('/') + name, QByteArray(1 << 20, 'v')); // past the small files' path
            QFile::remove(m_out + QLatin1Char('/') + name);
        }
        // Refreshed so the pane lists the files just written before they are selected.
        m_window.refresh();
        pane()->clearSelection();
        selectFiles(kSlowNames);
        QTest::mouseClick(m_window.copyButton(), Qt::LeftButton);
    }
    // Null when no modal widget is open or it is not a ConflictDialog.
    ConflictDialog* question() const {
        return qobject_cast<ConflictDialog*>(QApplication::activeModalWidget());
    }
    std::vector<platform::test::FakeNotifications::Shown> shown() const { return m_notices.server.shown(); }

    const QStringList kSlowNames{QStringLiteral("s1.bin"), QStringLiteral("s2.bin"),
                                 QStringLiteral("s3.bin")};
    SlowIo m_slowIo;
    platform::test::StandInNotifications m_notices;
    QWidget m_other;
};

} // namespace

TEST_F(SlowBatchTest, ALongBatchThatEndsBehindOtherWindowsIsNotifiedWithItsSummaryAndTheReportAction) {
    ASSERT_TRUE(m_notices.registered);
    // The first delay governs the end-of-batch notice, lowered so this roughly one-second batch
    // qualifies; the second, for questions, is pushed out of reach.
    batch()->setNoticeDelays(300, 60000);
    runSlowBatch(true);
    ASSERT_TRUE(WaitFor([&] { return shown().size() == 1; }, 5000));
    const auto notice = shown()[0];
    EXPECT_EQ(notice.app, QStringLiteral("Vexanor"));
    EXPECT_EQ(notice.summary, QStringLiteral("Vexanor has finished copying"));
    // The body is the same formatted summary the batch keeps, "Done: 3 copied" at its start.
    EXPECT_EQ(notice.body, QString::fromStdString(vxn::FormatBatchSummary(batch()->lastSummary())));
    EXPECT_TRUE(notice.body.startsWith(QStringLiteral("Done: 3 copied"))) << notice.body.toStdString();
    // Actions come as key and label pairs, as the desktop notification interface lays them out.
    EXPECT_EQ(notice.actions, (QStringList{QStringLiteral("report"), QStringLiteral("Show report")}));

    // Invoking the "report" action on that notice must open the report window.
    m_notices.click(notice.id, QStringLiteral("report"));
    ASSERT_TRUE(WaitFor([&] { return batch()->reportWindow() != nullptr; }, 5000)) << "the report opens";
    EXPECT_TRUE(batch()->reportWindow()->isVisible());
}

TEST_F(SlowBatchTest, NoNoticeForAShortBatchForAWindowInFrontOrWithTheOptionOff) {
    // Behind, but at the default delays a batch of about a second is far under the 30 s threshold.
    runSlowBatch(true); // the default: a batch under 30 s is not told
    batch()->setNoticeDelays(300, 60000);
    m_other.hide();
    m_window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    runSlowBatch(false); // in front: the user sees it end
    platform::WindowOptions options = m_window.options();
    options.notify = false;
    m_window.setOptions(options);
    // Behind and long enough under the lowered delay, yet the turned-off option still keeps it
    // silent.
    runSlowBatch(true);
    // Gives a late notice time to arrive before checking that none came from the three runs.
    QTest::qWait(300);
    EXPECT_TRUE(shown().empty());
}

TEST_F(SlowBatchTest, AQuestionThatWaitsBehindOtherWindowsIsNotifiedAndItsActionBringsTheWindowBack) {
    // Here only the question qualifies: 300 ms for it, 60 s for the end of the batch.
    batch()->setNoticeDelays(60000, 300);
    startBatchThatAsks();
    putBehind();
    ASSERT_TRUE(WaitFor([&] { return shown().size() == 1; }, 5000));
    const auto notice = shown()[0];
    EXPECT_EQ(notice.summary, QStringLiteral("Vexanor is waiting for an answer"));
    // The body joins the dialog's title and the source path the question is about.
    EXPECT_EQ(notice.body,
              question()->windowTitle() + QStringLiteral(": ") + m_driveA + QStringLiteral("/b.txt"));
    // "default" is the action key a desktop sends when the notice itself is clicked.
    m_notices.click(notice.id, QStringLiteral("default"));
    EXPECT_TRUE(WaitFor([&] { return !m_other.isActiveWindow(); }, 5000)) << "the window comes to the front";
    question()->reject();
    ASSERT_TRUE(WaitFor([&] { return !batch()->running(); }, 10000));
}

TEST_F(SlowBatchTest, APausedBatchGivesBackTheLockKeepsItsFileAndGoesOnWhenContinued) {
    EXPECT_FALSE(m_window.pauseButton()->isVisible()) << "no pause without a batch";
    startSlowBatch();
    // Waiting for copied bytes makes the pause land in the middle of s1.bin.
    ASSERT_TRUE(WaitFor([&] { return batch()->session().progress().BytesDone.load() > 0; }, 10000));
    ASSERT_TRUE(m_window.pauseButton()->isVisible());
    EXPECT_FALSE(m_window.addButton()->isVisible()) << "the Pause button stands in the Add button's place";
    EXPECT_EQ(held("sleep"), 1);

    QTest::mouseClick(m_window.pauseButton(), Qt::LeftButton);
    // pauseHolding turns true only once the session has actually stopped moving data.
    ASSERT_TRUE(WaitFor([&] { return batch()->session().pauseHolding(); }, 5000));
    EXPECT_EQ(m_window.pauseButton()->text(), QStringLiteral("&Continue"));
    EXPECT_EQ(m_window.statusLine()->text(), QStringLiteral("Paused"));
    EXPECT_EQ(held("sleep"), 0) << "the machine may sleep while nothing is copied";
    const QString partial = m_out + QStringLiteral("/s1.bin.vx");
    EXPECT_TRUE(QFile::exists(partial)) << "the file in progress stays as it is";
    // BytesDone is sampled now and again after 700 ms, past a 500 ms tick, and must not grow while
    // paused.
    const std::int64_t done = batch()->session().progress().BytesDone.load();
    QTest::qWait(700); // past a tick
    EXPECT_EQ(batch()->session().progress().BytesDone.load(), done);
    EXPECT_EQ(m_window.statusLine()->text(), QStringLiteral("Paused")) << "the tick leaves it";
    EXPECT_TRUE(batch()->running());

    // The sleep lock is checked right after the key, so Continue takes it back before returning.
    QTest::keyClick(&m_window, Qt::Key_P, Qt::ControlModifier); // Continue, from the keyboard
    EXPECT_EQ(held("sleep"), 1);
    EXPECT_EQ(m_window.pauseButton()->text(), QStringLiteral("&Pause"));
    ASSERT_TRUE(WaitFor([&] { return !batch()->running(); }, 20000));
    EXPECT_EQ(held("sleep"), 0);
    // Every byte is compared, so resuming from the kept partial s1.bin.vx must not lose or
    // duplicate data.
    for (const QString& name : kSlowNames) {
        QFile copy(m_out + QLatin1Char('/') + name);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(copy.readAll(), QByteArray(1 << 20, 'v'));
    }
    EXPECT_FALSE(m_window.pauseButton()->isVisible());
    EXPECT_TRUE(m_window.addButton()->isVisible());
}

TEST_F(SlowBatchTest, StopWhilePausedEndsTheBatchAndTheNextOneIsNotPaused) {
    startSlowBatch();
    ASSERT_TRUE(WaitFor([&] { return batch()->session().progress().BytesDone.load() > 0; }, 10000));
    m_window.menus().pauseBatch->trigger(); // the list menu's Pause
    ASSERT_TRUE(WaitFor([&] { return batch()->session().pauseHolding(); }, 5000));
    // While a batch runs the copy button stops it, even when paused.
    QTest::mouseClick(m_window.copyButton(), Qt::LeftButton); // Stop!
    ASSERT_TRUE(WaitFor([&] { return !batch()->running(); }, 5000));
    // s1.bin was unfinished, so the journal keeps it for a later run.
    EXPECT_TRUE(journalSources().contains(m_driveA + QStringLiteral("/s1.bin"))) << "it resumes later";
    EXPECT_FALSE(batch()->paused());
    QFile::remove(m_out + QStringLiteral("/s1.bin.vx")); // no question about it in the next batch
    // runSlowBatch asserts that the batch ends, which a batch left paused would not.
    runSlowBatch(false);
}

} // namespace vxn::gui
