#pragma once

#include "engine/copy/batchsummary.h"
#include "engine/copy/copybatch.h"
#include "engine/copy/copysession.h"
#include "gui/batch/reportwindow.h"
#include "gui/batch/windowcopyhost.h"
#include "platform/desktopnotifier.h"
#include "platform/sleepinhibitor.h"
#include "platform/taskbarprogress.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>

class QThread;
class QTimer;
namespace vxn {
class BlockIo;
class Journal;
class ReportLog;
} // namespace vxn

namespace vxn::gui {

class BatchWindow;
class CopyListModel;
class Prompt;
class WindowServices;

// The Copy command of the main window: the batch over the checked entries of the copy list, each
// file copied on a worker thread so that the window stays alive (the 500 ms tick, Stop!, repaints)
// even while a read blocks on a failing disk. Also the commands that belong to copying: the speed
// limit and the report window.
//
// It works on the copy list and shows itself through the window's BatchWindow side; the window
// connects its Copy button and menu items to the commands here.
class BatchController : public QObject {
    Q_OBJECT

  public:
    // `journal` may be null (no recording). None of them is owned; all outlive the controller.
    BatchController(BatchWindow& window, CopyListModel& list, vxn::Journal* journal, Prompt& prompt,
                    QObject* parent = nullptr);
    ~BatchController() override;

    // The Copy button: starts a batch, or, while one runs (or a repair), asks it to stop.
    void copyCommand();
    bool running() const { return bool(m_batch) || m_repairing; }

    // One finished copy whose damaged areas are read again: from the source its map names, or,
    // with `other`, from that second copy of the data of `source` (empty: the one the map names).
    struct RepairRequest {
        QString target;
        QString other;
        QString source;
    };
    // "Retry damaged areas" and "Fill damaged areas from another copy...": the copies are repaired
    // one after the other on the worker, with the window showing a running batch (Stop! ends it).
    // Nothing happens while a batch runs.
    void repairCommand(const QList<RepairRequest>& requests);
    // Pause / Continue: the batch waits at its next block with its file kept, the sleep inhibitor is
    // given back and the status line says "Paused" until Continue. Nothing while no batch runs.
    void pauseCommand();
    bool paused() const { return m_session->paused(); }
    // "Retry failed (N)": checks exactly the list's entries whose last copy failed, and copies them.
    // Nothing while a batch runs or when none failed.
    void retryFailedCommand();
    // Takes the window's options that steer a copy ("Don't ignore errors", the default action,
    // damage maps, verify after copy).
    void applyOptions();
    // The block size for the next file copied.
    void setBlockSize(int blockSize);
    // For tests: how long a batch must have run for its end to be notified, and how long a question
    // waits before it is (30 s and 10 s).
    void setNoticeDelays(int batchMs, int questionMs) {
        m_noticeAfterBatchMs = batchMs;
        m_noticeAfterQuestionMs = questionMs;
    }
    // The sleep inhibitor held while a batch runs (for tests).
    platform::SleepInhibitor& inhibitor() { return m_inhibitor; }
    // Ticks every 500 ms while a batch runs: the progress strip and the status line follow the copy.
    QTimer* progressTimer() const { return m_timer; }

    // "Set speed limit..." (also the indicator on the menu bar).
    void speedLimitCommand();
    // "View report": opens the report window, or brings an open one forward.
    void viewReport();
    ReportWindow* reportWindow() const { return m_report; }
    // The launcher that opens the report log for the report window's "Open Log" (not owned).
    void setServices(WindowServices* services) { m_services = services; }

    // The report log every batch's report lines are appended to; empty when there is none.
    QString reportLogPath() const;
    // For tests: a log of their own instead of the user's. Not while a batch runs.
    void setReportLogPath(const QString& path);

    // What the last batch did (the running one's counts so far); its text is the batch's last report
    // line.
    const vxn::BatchSummary& lastSummary() const { return m_session->summary(); }

    vxn::CopySession& session() { return *m_session; }
    // For tests: the data calls of the copies (a disk with bad sectors), and the conflict answers.
    void setBlockIo(vxn::BlockIo* io);
    void setConflictAsker(WindowCopyHost::ConflictAsker asker);

    // Stops a running batch and waits a few seconds for the file in progress to end; the journal
    // is written either way. Returns false when the copy did not end in time (a read hanging on a
    // failing disk): the copy is then abandoned, the files it completed are committed from here, and
    // its partial file and journal entry stay for a later resume all the same. Once abandoned, later
    // calls do not wait again.
    bool stopAndWait();
    // A problem the journal told (a failed save, a damaged file): a report line, shown on the status
    // line.
    void reportJournalProblem(const QString& message);
    // A copy was given up while blocked; its worker thread may never come back.
    bool abandoned() const { return m_abandoned; }

  signals:
    // A batch of copies started working on its first file.
    void started();
    // A batch of copies ended (after it had started: not for a press with nothing to copy).
    void finished();
    // A repair of damaged copies ended.
    void repairFinished();
    // The copy's progress for the tray: "path - N %" while a file is copied, "Vexanor" when the
    // batch ends.
    void progressTip(const QString& tip);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The conflict question, opened as a window-modal dialog; `answered` gets its answer.
    void askConflict(const vxn::ConflictQuestion& question,
                     std::function<void(vxn::ConflictAnswer)> answered);
    void setUp();
    void copyNext();
    void fileDone(const vxn::FileOutcome& outcome);
    void finish();
    void tick();
    void makeSession(vxn::BlockIo* io);
    void repairDone();
    // A notification while the window is behind others and the option allows it; its id, or 0.
    uint notifyIfBehind(const QString& summary, const QString& body, const QStringList& actions);
    void noticeClicked(uint id, const QString& key);
    void bringWindowForward();
    void requestStop();
    void showPausedStatus();
    // Offers "Retry failed (N)" on the status line and in the report for the failed entries.
    void offerRetry(int failed);
    WindowCopyHost::TipHandler tipHandler();

    BatchWindow& m_window;
    CopyListModel& m_list;
    vxn::Journal* m_journal;
    Prompt& m_prompt;
    std::unique_ptr<WindowCopyHost> m_host;
    vxn::BlockIo* m_io = nullptr;
    // Declared before the session, which writes to it: it goes after the session.
    std::unique_ptr<vxn::ReportLog> m_reportLog;
    std::unique_ptr<vxn::CopySession> m_session;
    std::unique_ptr<vxn::CopyBatch> m_batch;
    QThread* m_thread;
    QObject* m_worker;
    QTimer* m_timer;
    bool m_closing = false;
    bool m_repairing = false;
    std::atomic<bool> m_repairStop{false};
    bool m_abandoned = false;
    QPointer<ReportWindow> m_report;
    // Held while a batch or a repair runs; a problem with it is told once per run of the program.
    platform::SleepInhibitor m_inhibitor;
    bool m_inhibitorProblemTold = false;
    // The batch's progress on the program's dock or taskbar entry.
    platform::TaskbarProgress m_taskbar{QStringLiteral("vexanor.desktop")};
    // Notifications while the window is behind others: a long batch's end, a question that waits.
    platform::DesktopNotifier m_notifier;
    QElapsedTimer m_batchClock;
    int m_noticeAfterBatchMs = 30000;
    int m_noticeAfterQuestionMs = 10000;
    uint m_summaryNotice = 0;
    uint m_questionNotice = 0;
    WindowServices* m_services = nullptr;
};

} // namespace vxn::gui
