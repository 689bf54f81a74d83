// vxn-copy: the copy engine without a window, for scripts, servers and benchmarks.

#include "cli/cliargs.h"
#include "cli/clihost.h"
#include "cli/keepawake.h"
#include "cli/repaircommand.h"
#include "engine/copy/batchsummary.h"
#include "engine/copy/copybatch.h"
#include "engine/copy/copysession.h"
#include "engine/copy/reportlog.h"
#include "engine/io/fileaccess.h"
#include "engine/io/paths.h"
#include "engine/io/uniquefd.h"
#include "engine/io/writeall.h"
#include "engine/journal/journal.h"
#include "engine/queue/copyqueue.h"

#include <atomic>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <unistd.h>

using namespace vxn;
using namespace vxn::cli;

namespace {

enum ExitCode {
    AllCopied = 0,
    SomeNotCopied = 1,
    BadArguments = 2,
    StoppedByError = 3,
    Interrupted = 4,
    JournalNotSaved = 5,
};

// Relative paths are made absolute against the working folder, as written ("a/../b" stays so): the
// journal and the report name files the same way from anywhere. Without a working folder (it was
// deleted) a path stays as given.
std::string Absolute(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

// SIGINT, SIGTERM and SIGHUP (the terminal went away) act as Stop!; SIGTSTP (Ctrl+Z) pauses and
// SIGCONT continues. They are taken by a thread of their own with sigwait, so that they run as
// ordinary code instead of inside a signal handler.
class StopOnSignals {
  public:
    StopOnSignals() {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGINT);
        sigaddset(&m_set, SIGTERM);
        sigaddset(&m_set, SIGHUP);
        sigaddset(&m_set, SIGTSTP);
        sigaddset(&m_set, SIGCONT);
        sigaddset(&m_set, SIGUSR1); // our own wake-up at the end
        pthread_sigmask(SIG_BLOCK, &m_set, nullptr);
    }
    /// What the signal thread does: `stop` at each stopping signal, `pause` at SIGTSTP and `resume`
    /// at SIGCONT. Without a `pause` SIGTSTP stops the process as it would without this thread.
    struct Actions {
        std::function<void()> stop;
        std::function<void()> pause;
        std::function<void()> resume;
    };
    void start(std::function<void()> stop) { start(Actions{std::move(stop), {}, {}}); }
    void start(Actions actions) {
        m_thread = std::thread([this, actions = std::move(actions)] {
            for (;;) {
                int signal = 0;
                if (sigwait(&m_set, &signal) != 0 || signal == SIGUSR1)
                    return;
                if (signal == SIGCONT) {
                    if (actions.resume)
                        actions.resume();
                } else if (signal == SIGTSTP) {
                    if (actions.pause)
                        actions.pause();
                    // Stopped as the shell expects of Ctrl+Z, once the copy waits at the pause;
                    // SIGCONT (fg, bg, kill -CONT) wakes the process and continues the copy.
                    ::kill(::getpid(), SIGSTOP);
                } else {
                    m_interrupted = true;
                    actions.stop();
                }
            }
        });
    }
    /// Ends the thread; the session and host it was started with may go after this.
    void finish() {
        if (m_thread.joinable()) {
            pthread_kill(m_thread.native_handle(), SIGUSR1);
            m_thread.join();
        }
    }
    ~StopOnSignals() { finish(); }
    bool interrupted() const { return m_interrupted.load(); }

  private:
    sigset_t m_set;
    std::thread m_thread;
    std::atomic<bool> m_interrupted{false};
};

// The 500 ms tick: speed text, progress line with the batch's overall progress, a new speed-limit window,
// journal write-behind, and the sleep lock once the batch has run a while.
class Ticker {
  public:
    Ticker(CopySession& session, CliHost& host, CopyQueue& queue, KeepAwake* keepAwake) {
        const std::string separator = std::localeconv()->decimal_point;
        m_thread = std::thread([this, &session, &host, &queue, keepAwake, separator] {
            std::unique_lock lock(m_mutex);
            while (!m_cv.wait_for(lock, std::chrono::milliseconds(500), [this] { return m_done; })) {
                const auto tick = session.progressTick(separator);
                queue.saveJournalIfDue();
                if (keepAwake)
                    keepAwake->tick();
                if (!tick.speed.empty())
                    host.showProgress(session.statusText(), session.progress().BytesDone.load(),
                                      session.sourceSize(), tick.speed, tick.damaged, tick.overall);
            }
        });
    }
    ~Ticker() {
        {
            std::lock_guard guard(m_mutex);
            m_done = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    std::thread m_thread;
};

// Ctrl+Z: the copy waits at its next block, with its file kept. A read hanging on a failing disk is
// not waited for long: the process stops all the same, and the copy pauses when the read returns.
void PauseBatch(CopySession& session, CliHost& host) {
    session.pause();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!session.pauseHolding() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    host.showPaused(true);
}

// Names each source whose copy failed in a report line ("Failed: PATH") and, with --failed-list,
// writes them to that file, each ended by a NUL byte: `xargs -0` hands them back unchanged.
void ReportFailedSources(const CopyQueue& queue, CopySession& session,
                         const std::optional<std::string>& listPath) {
    std::string list;
    for (const QueueEntry& e : queue.failedEntries()) {
        session.addReportLine("Failed: " + e.source);
        list += e.source;
        list += '\0';
    }
    if (!listPath)
        return;
    const UniqueFd file(::open(listPath->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644));
    const IoResult written = file ? WriteAll(file.get(), list.data(), list.size()) : IoResult::FromErrno();
    if (!written)
        session.addReportLine("Can't write the list of failed sources " + *listPath + ": " +
                              std::strerror(written.error()));
}

// --retry and --fill-from: the damaged areas of finished copies read again, in place.
int Repair(const CliOptions& options, StopOnSignals& signals) {
    std::unique_ptr<ReportLog> log;
    if (!options.noLog)
        log = std::make_unique<ReportLog>(DefaultReportLogPath());
    CliHost host(options.quiet, false);
    std::atomic<bool> stop{false};
    signals.start([&stop] { stop = true; });
    const RepairOutcome outcome = RunRepairs(options, host, log.get(), stop);
    signals.finish();
    switch (outcome) {
    case RepairOutcome::AllWhole:
        return AllCopied;
    case RepairOutcome::SomeDamaged:
        return SomeNotCopied;
    case RepairOutcome::Interrupted:
        break;
    }
    return Interrupted;
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    ParseResult parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok()) {
        std::cerr << "vxn-copy: " << parsed.error << "\nTry 'vxn-copy --help' for more information.\n";
        return BadArguments;
    }
    CliOptions& options = parsed.options;
    if (options.help) {
        std::cout << UsageText();
        return AllCopied;
    }
    if (options.version) {
        std::cout << "vxn-copy " << VXN_VERSION_STRING << "\n";
        return AllCopied;
    }

    StopOnSignals signals;
    if (options.command != CliCommand::Copy)
        return Repair(options, signals);
    const std::string target = Absolute(options.targetFolder);

    std::unique_ptr<Journal> journal;
    if (!options.noJournal)
        journal =
            std::make_unique<Journal>(options.journalPath ? *options.journalPath : DefaultJournalPath());

    // The log keeps the report also with --quiet: it is the record of what was done.
    std::unique_ptr<ReportLog> log;
    if (!options.noLog)
        log = std::make_unique<ReportLog>(DefaultReportLogPath());

    const bool showProgress = !options.quiet && ::isatty(STDERR_FILENO);
    CliHost host(options.quiet, showProgress);
    // Every source given is copied, in the order given, also one named twice.
    CopyQueue queue(journal.get(), {.distinctSources = false});
    CopySession session(host, queue);
    session.setBlockSize(options.blockSize);
    session.setStopOnReadError(options.stopOnReadError);
    session.setWriteDamageMaps(!options.noMap);
    session.setRetryPasses(options.retryPasses);
    session.setSlowReadLimit(std::chrono::seconds(options.readTimeout));
    session.setVerifyAfterCopy(options.verify);
    session.setSafeNames(options.safeNames);
    session.setWaitForSource(options.waitForSource);
    session.setReportLog(log.get());
    ConflictMode mode = options.conflicts;
    if (mode == ConflictMode::Auto)
        mode = ::isatty(STDIN_FILENO) ? ConflictMode::Ask : ConflictMode::Skip;
    session.setDefaultAction(DefaultActionOf(mode));
    session.speedBudget().setBudget(options.limitKBps * 512);
    std::unique_ptr<KeepAwake> keepAwake;
    if (!options.noInhibit)
        keepAwake = std::make_unique<KeepAwake>(
            static_cast<int>(options.sources.size()), options.quiet,
            [&session](const std::string& message) { session.addReportLine(message); });
    // A conflict question waiting for the terminal ends at once, as Skip: the engine then sees
    // the stop and leaves the file as it was.
    signals.start(StopOnSignals::Actions{
        .stop =
            [&session, &host] {
                session.requestStop();
                host.interruptQuestion();
            },
        // The machine may sleep while the batch waits; the helper that keeps it awake ends before
        // the process stops, and starts again when it continues.
        .pause =
            [&session, &host, &keepAwake] {
                PauseBatch(session, host);
                if (keepAwake)
                    keepAwake->pause();
            },
        .resume =
            [&session, &host, &keepAwake] {
                if (keepAwake)
                    keepAwake->resume();
                session.resume();
                host.showPaused(false);
            },
    });
    // A save that fails is retried with the next change; the user hears of each problem as a report
    // line. With --quiet the journal's own default, standard error, still tells it.
    if (journal && !options.quiet)
        journal->setProblemHandler(
            [&session](const std::string& message) { session.addReportLine(message); });

    {
        // The queue keeps its own copy: the lists of names given are not kept beside it.
        std::vector<std::string> sources;
        sources.reserve(options.sources.size());
        for (const auto& s : options.sources)
            sources.push_back(Absolute(s));
        std::vector<std::string>().swap(options.sources);
        queue.add(std::move(sources), {}, CopyQueue::AddMode::AddCheckedAndRecord);
    }
    CreateTargetFolders(target);
    bool started = false;
    {
        Ticker ticker(session, host, queue, keepAwake.get());
        CopyBatch batch(session, target);
        // The sources that failed are named last before the summary, where they are easy to find.
        batch.setBeforeSummary([&] { ReportFailedSources(queue, session, options.failedList); });
        started = RunBatch(batch, session);
    }
    queue.saveJournal();
    const bool journalSaved = queue.journalSaved();
    // Only now, the journal on the disk, may the machine sleep, or a shutdown that stopped the batch
    // go on.
    if (keepAwake)
        keepAwake->release();
    if (journal)
        journal->setProblemHandler({}); // the session goes before the journal, which may still save
    signals.finish();
    host.clearProgress();
    // What the batch did, as the last line a user sees, also when the report went to a file.
    if (started)
        host.showSummary(FormatBatchSummary(session.summary()));

    if (signals.interrupted())
        return Interrupted;
    if (session.stopRequested() || IsDiskFull(session.lastCopyError()))
        return StoppedByError;
    if (!journalSaved)
        return JournalNotSaved;
    // A copied source leaves the queue: what stays was skipped or failed.
    return queue.size() == 0 ? AllCopied : SomeNotCopied;
}
