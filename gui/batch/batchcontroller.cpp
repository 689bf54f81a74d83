/*
 * Runs copy batches and damage repairs for the window on a worker thread, one file at a time.
 * copyCommand builds a CopyBatch and copyNext posts one CopyJob to the worker; its outcome comes
 * back queued to fileDone on this thread, which asks the batch for the next file or calls finish.
 * The session and its WindowCopyHost are rebuilt together through makeSession, and only while
 * nothing runs. The timer drives tick for progress and journal saves. stopAndWait is shared by the
 * close event, a coming shutdown and the destructor: it stops the work, waits a bounded time, and
 * if the worker stays stuck commits finished files and marks the batch abandoned.
 */
#include "gui/batch/batchcontroller.h"

#include "engine/copy/damagerepair.h"
#include "engine/copy/reportlog.h"
#include "engine/io/blockio.h"
#include "engine/io/paths.h"
#include "engine/journal/journal.h"
#include "gui/batch/batchwindow.h"
#include "gui/batch/conflictdialog.h"
#include "gui/batch/progressstrip.h"
#include "gui/batch/reportwindow.h"
#include "gui/batch/speedlimitcommand.h"
#include "gui/copylist/copylistmodel.h"
#include "gui/window/windowservices.h"
#include "platform/shellrun.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLocale>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace vxn::gui {

namespace {
// How long closing the window waits for the file in progress to notice Stop!.
constexpr int kCloseWaitMs = 5000;
// tick runs at this pace: the progress strip, status line, taskbar and the journal's save-if-due
// all update every half second.
constexpr int kProgressIntervalMs = 500;
} // namespace

// m_host must exist before makeSession, which builds the session on *m_host; m_worker gets no
// parent because Qt cannot move an object with a parent to another thread.
BatchController::BatchController(BatchWindow& window, CopyListModel& list, vxn::Journal* journal,
                                 Prompt& prompt, QObject* parent)
    : QObject(parent), m_window(window), m_list(list), m_journal(journal), m_prompt(prompt),
      m_thread(new QThread(this)), m_worker(new QObject), m_timer(new QTimer(this)) {
    m_thread->setObjectName(QStringLiteral("copy worker"));
    m_worker->moveToThread(m_thread);
    // The parentless worker is freed through deleteLater once its thread ends, which the
    // destructor's quit and wait bring about.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();

    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(kProgressIntervalMs);

    m_host = std::make_unique<WindowCopyHost>(
        window, list.queue(), tipHandler(),
        [this](const vxn::ConflictQuestion& q, auto answered) { askConflict(q, std::move(answered)); });
    // An empty default path leaves m_reportLog null, so the session starts with no report log.
    const std::string logPath = vxn::DefaultReportLogPath();
    if (!logPath.empty())
        m_reportLog = std::make_unique<vxn::ReportLog>(logPath);
    // The first session has no BlockIo; setBlockIo can replace it later, while idle.
    makeSession(nullptr);

    connect(m_timer, &QTimer::timeout, this, &BatchController::tick);
    connect(&m_inhibitor, &platform::SleepInhibitor::problem, this, [this](const QString& message) {
        // Only the first inhibitor problem reaches the report: the flag is never reset here, so
        // later problems are dropped for the controller's whole life.
        if (!std::exchange(m_inhibitorProblemTold, true))
            m_session->addReportLine(message.toStdString());
    });
    connect(&m_notifier, &platform::DesktopNotifier::actionInvoked, this, &BatchController::noticeClicked);
    // A shutdown ends the batch as the close box does: the journal saved, finished files committed.
    connect(&m_inhibitor, &platform::SleepInhibitor::shutdownComing, this, [this] {
        stopAndWait();
        // The hold is let go only after the batch was stopped or abandoned and the journal saved.
        m_inhibitor.release();
    });
    // eventFilter watches this widget for its Close event.
    window.widget()->installEventFilter(this);

    if (m_journal) {
        // Saves and loads happen on the worker and here alike: the message comes over to this thread.
        QPointer<BatchController> self(this);
        // The QPointer drops the queued message when the controller is gone before it arrives; the
        // destructor also clears this handler.
        m_journal->setProblemHandler([self](const std::string& message) {
            const QString text = QString::fromStdString(message);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, text] {
                    if (self)
                        self->reportJournalProblem(text);
                },
                Qt::QueuedConnection);
        });
    }
}

BatchController::~BatchController() {
    // The batch is stopped while the worker thread still runs, so its last fileDone can arrive;
    // only then is the thread ended.
    stopAndWait();
    m_thread->quit();
    m_thread->wait();
    if (m_journal)
        m_journal->setProblemHandler({});
}

void BatchController::reportJournalProblem(const QString& message) {
    // The host shows a report line on the status line too.
    m_session->addReportLine(message.toStdString());
}

WindowCopyHost::TipHandler BatchController::tipHandler() {
    return [this](const QString& tip) { emit progressTip(tip); };
}

// Each new session gets the current report log, the window's options and its block size, since
// nothing is carried over from the one it replaces.
void BatchController::makeSession(vxn::BlockIo* io) {
    m_io = io;
    m_session = std::make_unique<vxn::CopySession>(*m_host, m_list.queue(), io);
    m_session->setReportLog(m_reportLog.get());
    applyOptions();
    m_session->setBlockSize(m_window.blockSize());
}

void BatchController::setBlockSize(int blockSize) {
    m_session->setBlockSize(blockSize);
}

void BatchController::setBlockIo(vxn::BlockIo* io) {
    // While a batch runs the call is ignored, not deferred.
    if (!running())
        makeSession(io);
}

void BatchController::askConflict(const vxn::ConflictQuestion& question,
                                  std::function<void(vxn::ConflictAnswer)> answered) {
    // While the program ends, a file that meets a conflict is skipped: no dialog pops up.
    if (m_closing) {
        answered({});
        return;
    }
    // Opened, not run: the window's thread goes on with its own events while the worker waits.
    auto* dialog = new ConflictDialog(question, m_window.widget());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Both the finished and the destroyed connections share one callback, and exchange empties it
    // before calling: with WA_DeleteOnClose a dialog that finishes is then destroyed, and the
    // second call finds it empty, so the worker is answered exactly once.
    auto once = std::make_shared<std::function<void(vxn::ConflictAnswer)>>(std::move(answered));
    const auto answer = [once](vxn::ConflictAnswer given) {
        if (*once)
            std::exchange(*once, nullptr)(given);
    };
    connect(dialog, &QDialog::finished, dialog, [dialog, answer] { answer(dialog->answer()); });
    // A question closed with its window, unanswered, skips the file as its close box does.
    connect(dialog, &QObject::destroyed, [answer] { answer({}); });
    dialog->open();
    // A question that waits while the window is behind others is told by a notification.
    QTimer::singleShot(m_noticeAfterQuestionMs, dialog,
                       [this, dialog, source = QString::fromStdString(question.sourcePath)] {
                           if (dialog->isVisible())
                               m_questionNotice =
                                   notifyIfBehind(tr("Vexanor is waiting for an answer"),
                                                  dialog->windowTitle() + QStringLiteral(": ") + source,
                                                  {QStringLiteral("default"), tr("Answer")});
                       });
}

// Returns 0 when notices are off or the window is active; noticeClicked ignores id 0.
uint BatchController::notifyIfBehind(const QString& summary, const QString& body,
                                     const QStringList& actions) {
    if (!m_window.options().notify || m_window.widget()->isActiveWindow())
        return 0;
    return m_notifier.notify(summary, body, actions);
}

void BatchController::noticeClicked(uint id, const QString& key) {
    // Both stored notice ids may be 0 when no notice was sent, so a 0 here would otherwise match
    // them.
    if (id == 0)
        return;
    if (id == m_summaryNotice && key == QLatin1String("report")) {
        bringWindowForward();
        viewReport();
    } else if (id == m_questionNotice) {
        bringWindowForward();
    }
}

void BatchController::bringWindowForward() {
    QWidget* window = m_window.widget();
    window->show();
    // Clears only the minimized flag and adds active, keeping a maximized or full-screen state.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
}

// Ignored while running; otherwise replaces the host and rebuilds the session on it, keeping the
// current BlockIo.
void BatchController::setConflictAsker(WindowCopyHost::ConflictAsker asker) {
    if (running())
        return;
    m_host = std::make_unique<WindowCopyHost>(m_window, m_list.queue(), tipHandler(), std::move(asker));
    makeSession(m_io);
}

// Called when a session is made and again at every Copy, so options changed between batches take
// effect for the next one.
void BatchController::applyOptions() {
    const platform::WindowOptions& o = m_window.options();
    m_session->setStopOnReadError(o.stopOnReadError);
    m_session->setDefaultAction(o.defaultAction);
    m_session->setWriteDamageMaps(o.damageMaps);
    m_session->setVerifyAfterCopy(o.verifyAfterCopy);
    m_session->setSafeNames(o.safeNames);
    m_session->setWaitForSource(o.waitForSource);
    m_session->setRetryPasses(o.retryPasses);
    m_inhibitor.setEnabled(o.keepAwake);
}

QString BatchController::reportLogPath() const {
    return m_reportLog ? QString::fromStdString(m_reportLog->path()) : QString();
}

void BatchController::setReportLogPath(const QString& path) {
    if (running())
        return;
    // An empty path turns the report log off.
    m_reportLog = path.isEmpty() ? nullptr : std::make_unique<vxn::ReportLog>(path.toStdString());
    m_session->setReportLog(m_reportLog.get());
}

void BatchController::requestStop() {
    m_session->requestStop();
    // One stop serves both kinds of work: the session's batch and the repair loop, which polls
    // m_repairStop.
    m_repairStop = true;
}

void BatchController::pauseCommand() {
    // Pause acts only once the batch has started; before that the command does nothing.
    if (!m_batch || !m_batch->started())
        return;
    if (m_session->paused()) {
        m_session->resume();
        // Resuming holds the inhibitor again with the checked count; pausing releases it.
        m_inhibitor.hold(m_list.checkedCount());
        m_window.showPaused(false);
        m_window.showStatus(QString());
        return;
    }
    m_session->pause();
    m_inhibitor.release();
    m_window.showPaused(true);
    showPausedStatus();
}

void BatchController::showPausedStatus() {
    // Holding the status keeps the host's own status lines from overwriting "Paused"; tick repeats
    // it while paused.
    m_host->setStatusHeld(true);
    m_window.showStatus(tr("Paused"));
}

void BatchController::offerRetry(int failed) {
    // A count of 0 withdraws the offer, in the window and in an open report window alike.
    m_window.offerRetryFailed(failed);
    if (m_report)
        m_report->offerRetry(failed);
}

void BatchController::retryFailedCommand() {
    if (running())
        return;
    const std::vector<vxn::QueueEntry> failed = m_list.queue().failedEntries();
    // With no failed entries the offer is withdrawn and no batch starts.
    if (failed.empty()) {
        offerRetry(0);
        return;
    }
    const auto idsOf = [](const std::vector<vxn::QueueEntry>& entries) {
        std::vector<vxn::EntryId> ids;
        ids.reserve(entries.size());
        for (const vxn::QueueEntry& e : entries)
            ids.push_back(e.id);
        return ids;
    };
    // One change each for the whole list, not one per entry.
    m_list.queue().setChecked(idsOf(m_list.queue().checkedEntries()), false);
    // After these two calls exactly the failed entries are checked, so the Copy below retries only
    // them.
    m_list.queue().setChecked(idsOf(failed), true);
    copyCommand();
}

void BatchController::copyCommand() {
    // Copy doubles as Stop while a batch or repair runs.
    if (running()) {
        requestStop();
        return;
    }
    offerRetry(0);
    const bool listVisible = m_window.isDockMode();
    m_window.showStatus(QString());
    vxn::CreateTargetFolders(m_window.targetFolder().toStdString());
    if (!listVisible)
        m_window.addPaneSelection();
    if (m_window.targetFolder().isEmpty()) {
        // The default folder is made at once too: without it every file would fail to be created.
        m_window.setTargetFolder(QDir::homePath() + QStringLiteral("/newfiles"));
        vxn::CreateTargetFolders(m_window.targetFolder().toStdString());
    }
    applyOptions();
    m_session->setBlockSize(m_window.blockSize());
    // The running state of the window is set in setUp, which the batch calls back; finish reads
    // started() to tell a batch that never began.
    m_batch = std::make_unique<vxn::CopyBatch>(*m_session, m_window.targetFolder().toStdString(),
                                               [this] { setUp(); });
    copyNext();
}

void BatchController::setUp() {
    m_window.setDockMode(true);
    m_window.showBatchRunning(true);
    m_window.speedIndicator()->setVisible(m_session->speedBudget().limited());
    m_inhibitor.hold(m_list.checkedCount());
    m_batchClock.start();
    emit started();
    m_timer->start();
}

// copyNext is reached only from copyCommand and fileDone, which runs after the previous job posted
// back, so at most one file is copied at a time and the batch is only touched on this thread.
void BatchController::copyNext() {
    const std::optional<vxn::CopyBatch::FileJob> job = m_batch->next();
    if (!job) {
        finish();
        return;
    }
    QMetaObject::invokeMethod(
        m_worker,
        [this, job = *job] {
            // The job was copied into the lambda, so the worker holds its own FileJob while this
            // thread goes on.
            const vxn::FileOutcome outcome = vxn::CopyJob(*m_session, job);
            QMetaObject::invokeMethod(
                this, [this, outcome] { fileDone(outcome); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void BatchController::fileDone(const vxn::FileOutcome& outcome) {
    // afterFile decides whether the batch goes on, for example after a failure that stops the
    // batch.
    if (m_batch->afterFile(outcome))
        copyNext();
    else
        finish();
}

void BatchController::finish() {
    // Read before the batch is reset below.
    const bool started = m_batch->started();
    // The batch's last line (its summary) is shown again.
    m_host->setStatusHeld(false);
    m_batch->finish();
    m_batch.reset();
    // A batch stopped while paused leaves no pause for the next one.
    m_session->resume();
    m_window.speedIndicator()->setVisible(false);
    // A batch that never started only reports that nothing was selected, leaving the dock mode,
    // timer and inhibitor as they are.
    if (!started) {
        m_window.showStatus(tr("No files selected!"));
        return;
    }
    m_window.updateListSummary();
    m_window.showBatchRunning(false);
    // The list pane is closed only when the dock is not locked and the list is empty.
    if (!m_window.options().lockDock && m_list.count() == 0)
        m_window.setDockMode(false);
    m_timer->stop();
    m_inhibitor.release();
    m_taskbar.clear();
    m_host->forgetTrayTip();
    // The first batch may have made the log: an open report window can offer it now.
    if (m_report)
        m_report->refreshLogButton();
    emit progressTip(QStringLiteral("Vexanor"));
    offerRetry(int(m_list.queue().failedEntries().size()));
    // A long batch that ends while nobody looks says so, with its summary.
    if (m_batchClock.isValid() && m_batchClock.elapsed() >= m_noticeAfterBatchMs)
        m_summaryNotice =
            notifyIfBehind(tr("Vexanor has finished copying"),
                           QString::fromStdString(vxn::FormatBatchSummary(m_session->summary())),
                           {QStringLiteral("report"), tr("Show report")});
    emit finished();
}

void BatchController::tick() {
    if (m_session->paused()) {
        showPausedStatus();
        // The journal is still saved on schedule while paused.
        m_list.queue().saveJournalIfDue();
        return;
    }
    const vxn::CopySession::TickResult result =
        m_session->progressTick(QLocale().decimalPoint().toStdString());
    if (const qint64 units = StripUnitsFor(result.fileDone, result.fileSize); units >= 0)
        m_window.setProgressWidth(int(std::min<qint64>(units, 1 << 20)));
    if (!result.statusLine.empty()) {
        m_host->setStatusHeld(true);
        m_window.showStatus(QString::fromStdString(result.statusLine));
    }
    if (!result.overall.empty())
        m_host->setOverallTip(
            vxn::FormatBatchProgressShort(result.batch, QLocale().decimalPoint().toStdString()));
    // Bytes decide the fraction when the total is known; otherwise files do, so 3 of 12 files
    // shows 0.25.
    if (result.batch.totalBytes > 0)
        m_taskbar.show(double(result.batch.bytes) / double(result.batch.totalBytes));
    else if (result.batch.totalFiles > 0)
        m_taskbar.show(double(result.batch.filesDone) / double(result.batch.totalFiles));
    m_list.queue().saveJournalIfDue();
}

void BatchController::repairCommand(const QList<RepairRequest>& requests) {
    if (running() || requests.isEmpty())
        return;
    m_repairing = true;
    m_repairStop = false;
    offerRetry(0);
    m_window.showBatchRunning(true);
    // A repair reads on until it is stopped; it has no pause.
    m_window.pauseItem()->setEnabled(false);
    // The inhibitor is held with the number of repair requests.
    m_inhibitor.hold(int(requests.size()));
    m_window.showStatus(QString());
    const platform::WindowOptions& o = m_window.options();
    vxn::RescueSettings settings;
    settings.sectorSize = m_window.blockSize();
    settings.retryPasses = o.retryPasses;
    QMetaObject::invokeMethod(
        m_worker,
        [this, requests, settings] {
            vxn::DamageRepair::Hooks hooks;
            // The worker reads the flag that requestStop sets on this thread; it is checked before
            // each request and inside the repair.
            hooks.keepGoing = [this] { return !m_repairStop.load(); };
            hooks.report = [this](const std::string& line) { m_session->addReportLine(line); };
            hooks.status = [this](const std::string& text) { m_host->showStatus(text); };
            vxn::DamageRepair repair(m_io ? *m_io : vxn::SystemBlockIo(), settings, std::move(hooks));
            vxn::RepairTally tally;
            for (const RepairRequest& r : requests) {
                if (m_repairStop.load())
                    break;
                // A request with no `other` path is read again in place through retry; with one,
                // fill is given other, source and target.
                tally.add(r.other.isEmpty() ? repair.retry(r.target.toStdString())
                                            : repair.fill(r.other.toStdString(), r.source.toStdString(),
                                                          r.target.toStdString()));
            }
            // The summary line is added even when the stop came before the first request, with an
            // empty tally.
            m_session->addReportLine(vxn::FormatRepairSummary(tally));
            QMetaObject::invokeMethod(
                this, [this] { repairDone(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

// Runs on this thread, queued from the worker after the last request.
void BatchController::repairDone() {
    m_repairing = false;
    m_inhibitor.release();
    m_window.showBatchRunning(false);
    m_window.pauseItem()->setEnabled(true);
    // Its summary, the last report line, stays on the status line.
    if (m_report)
        m_report->refreshLogButton();
    emit repairFinished();
}

void BatchController::speedLimitCommand() {
    SpeedLimitCommand(m_prompt, m_window.widget(), m_session->speedBudget(), m_window.speedLimitItem(),
                      m_window.speedIndicator())
        .run();
}

void BatchController::viewReport() {
    if (m_report) {
        m_report->refreshLogButton();
        m_report->raise();
        m_report->activateWindow();
        return;
    }
    // The report text is taken once, when the window opens; later lines do not reach it.
    const QString text = QString::fromStdString(m_session->report().text());
    QWidget* window = m_window.widget();
    m_report = new ReportWindow(text, window->windowIcon(), reportLogPath(), window);
    // No retry is offered while something still runs.
    m_report->offerRetry(running() ? 0 : int(m_list.queue().failedEntries().size()));
    connect(m_report, &ReportWindow::retryFailedRequested, this, &BatchController::retryFailedCommand);
    connect(m_report, &ReportWindow::openLogRequested, this, [this](const QString& path) {
        // Without window services the log is not opened.
        if (m_services)
            platform::ShellRun(m_services->launcher(), platform::LocalTarget(path));
    });
    m_report->show();
}

bool BatchController::stopAndWait() {
    if (!running())
        return true;
    // An abandoned batch is not waited for again: the journal is saved and false tells the caller
    // the worker is still stuck.
    if (m_abandoned) {
        m_list.queue().saveJournal();
        return false;
    }
    // While closing, askConflict skips new questions instead of opening dialogs.
    m_closing = true;
    requestStop();
    // An open question is answered as its close box does: the copy waits for that answer.
    for (ConflictDialog* question : m_window.widget()->findChildren<ConflictDialog*>())
        question->reject();
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(kCloseWaitMs);
    // The batch ends through fileDone on this thread: let queued work run, but no user input.
    while (running() && deadline.isActive())
        loop.processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, 50);
    if (running()) {
        // The worker hangs in a read that the system does not give back. The files it finished
        // before get their names now (safe while it is blocked), so nothing done is lost.
        m_abandoned = true;
        m_session->commitCompleted();
    }
    // The journal is saved whether the batch ended or was abandoned.
    m_list.queue().saveJournal();
    m_closing = false;
    return !running();
}

bool BatchController::eventFilter(QObject* watched, QEvent* event) {
    // Whoever ends the program decides how to end with an abandoned copy (see abandoned()).
    QWidget* window = m_window.widget();
    // The close is never consumed: after stopAndWait the event goes on to the window as usual.
    if (watched == window && event->type() == QEvent::Close && running())
        stopAndWait();
    return QObject::eventFilter(watched, event);
}

} // namespace vxn::gui
