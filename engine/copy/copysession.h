#pragma once

#include "engine/copy/batchprogress.h"
#include "engine/copy/batchsummary.h"
#include "engine/copy/blockpolicy.h"
#include "engine/copy/commitqueue.h"
#include "engine/copy/conflictrule.h"
#include "engine/copy/copyhost.h"
#include "engine/copy/copyprogress.h"
#include "engine/copy/copyreport.h"
#include "engine/copy/damagemap.h"
#include "engine/copy/listedmaps.h"
#include "engine/copy/pausegate.h"
#include "engine/copy/rescuepass.h"
#include "engine/io/copymark.h"
#include "engine/io/fileaccess.h"
#include "engine/io/freespace.h"
#include "engine/queue/fileoutcome.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

namespace vxn {

class BlockIo;
class CopyQueue;
struct CompareOutcome;
class ReportLog;

/// The state of copying: the options a copy reads (block size, read-error policy, default action,
/// speed limit), the flags the batch reads after each file (stopRequested, lastCopyError), the
/// progress counters the 500 ms tick reads, and the report. `copyOneFile` copies one file.
///
/// `copyOneFile` may run on a worker thread while the owner's thread calls `requestStop`,
/// `progressTick` and the option setters; those are safe to call from any thread.
class CopySession {
  public:
    /// The copies' entries and their journal are `queue`'s; `io` defaults to the real system calls.
    CopySession(CopyHost& host, CopyQueue& queue, BlockIo* io = nullptr);
    ~CopySession();

    /// Copies `source` to `target` through the partial file target + ".vx", with resume and the
    /// conflict decision; reports every step, keeps the queue's entry `entry` and the journal in step,
    /// and returns how the copy ended.
    FileOutcome copyOneFile(const std::string& source, const std::string& target, EntryId entry);
    /// The same, for a source already looked at (`sourceInfo`, as Examine gives it): whether it is a
    /// folder. A file's identity is taken from the file it opens.
    FileOutcome copyOneFile(const std::string& source, const std::string& target, EntryId entry,
                            const PathInfo& sourceInfo);
    /// A folder source: its tree into the folder `target` (see TreeCopy), with the entry `entry`.
    FileOutcome copyFolder(const std::string& source, const std::string& target, EntryId entry);

    /// The targets that copies of these sources were started into before this batch (from the
    /// journal): an unmarked partial file there counts as this program's. The batch sets it.
    void setStartedTargets(std::unordered_map<std::string, std::string> targets);
    /// One more: an entry of the list that continues the copy it started (its recorded target).
    void addStartedTarget(const std::string& source, const std::string& target);
    /// Whether the journal named a copy of `source` started before this batch.
    bool startedBefore(const std::string& source);

    /// Makes completed small files durable and gives them their target names now, and takes this
    /// program's mark off every finished copy. The batch calls it at its end.
    void commitCompleted();
    /// While a tree is copied, its files are named in status and report lines by their paths below
    /// these folders (the folder the tree was sent from, and its target's); empty: by their names.
    void nameFilesBelow(std::string sourceFolder, std::string targetFolder) {
        m_namesBelow = std::move(sourceFolder);
        m_targetNamesBelow = std::move(targetFolder);
    }
    /// A new batch: the target folders are listed again for the damage maps they hold.
    void listFoldersAgain() { m_listedMaps.clear(); }

    // --- stop and errors ---------------------------------------------------------------------
    /// Stop! (or a signal, or closing): the file in progress ends at its next turn, and the batch
    /// ends even when the request falls between two files.
    void requestStop();
    /// Clears every stop, requested or left by a failed block.
    void clearStop();
    /// Before each file of a batch: clears a stop left by the previous file's failure. Returns false,
    /// keeping the stop, when a stop was requested since the batch began.
    bool clearStopForNextFile();
    /// At the end of a batch: a request made during it is used up (the flag itself stays readable).
    void endBatchStop() { m_stopPending = false; }
    bool stopRequested() const { return m_stopRequested.load(); }
    const std::atomic<bool>& stopFlag() const { return m_stopRequested; }
    int lastCopyError() const { return m_lastCopyError.load(); }
    void clearLastCopyError() { m_lastCopyError = 0; }
    bool fileFailed() const { return m_fileFailed.load(); }

    // --- pause -----------------------------------------------------------------------------------
    /// Pause: the copy stops at its next block (or between files) and waits there, its files and
    /// claims kept; the batch's clock stands still, so that the time left does not grow.
    void pause();
    /// Continue after `pause`.
    void resume();
    bool paused() const { return m_pause.paused(); }
    /// True once the copy waits at the pause.
    bool pauseHolding() const { return m_pause.holding(); }

    // --- options -------------------------------------------------------------------------------
    /// Takes effect with the next file; the running one keeps its block size and checkpoints.
    void setBlockSize(std::int32_t blockSize);
    std::int32_t blockSize() const { return m_blockSize.load(); }
    void setStopOnReadError(bool on) { m_stopOnReadError = on; }
    bool stopOnReadError() const { return m_stopOnReadError.load(); }
    /// Passes over the sectors that stay unreadable, once a damaged file has been trimmed and
    /// scraped (1 by default).
    void setRetryPasses(int passes) { m_retryPasses = std::max(passes, 0); }
    int retryPasses() const { return m_retryPasses.load(); }
    /// A read of a damaged source that takes longer counts as failed where the rescue decides how
    /// far to skip (5 s by default).
    void setSlowReadLimit(std::chrono::milliseconds limit) { m_slowReadMs = limit.count(); }
    void setDefaultAction(DefaultAction action) { m_defaultAction = action; }
    DefaultAction defaultAction() const { return m_defaultAction.load(); }
    void setApplyToAllChoice(ApplyToAllChoice choice) { m_applyToAll = choice; }
    ApplyToAllChoice applyToAllChoice() const { return m_applyToAll.load(); }
    SpeedBudget& speedBudget() { return m_speed; }
    /// A map target + ".vxmap" beside every copy with zero-filled blocks (on by default).
    void setWriteDamageMaps(bool on) { m_writeDamageMaps = on; }
    bool writeDamageMaps() const { return m_writeDamageMaps.load(); }
    /// Reads every finished copy back from the disk and compares it with its source before the
    /// rename (off by default).
    void setVerifyAfterCopy(bool on) { m_verifyAfterCopy = on; }
    /// How long a copy waits for a source on a network share that stopped answering, in seconds
    /// (0: not at all, the source counts as gone at once). 600 by default.
    void setWaitForSource(int seconds) { m_waitForSource = seconds; }
    int waitForSource() const { return m_waitForSource.load(); }
    /// Names a target drive refuses (? : * and the like on FAT, exFAT, NTFS) get visible substitutes
    /// instead of failing (off by default).
    void setSafeNames(bool on) { m_safeNames = on; }
    bool safeNames() const { return m_safeNames.load(); }
    bool verifyAfterCopy() const { return m_verifyAfterCopy.load(); }
    /// Every report line also goes to `log` (may be null; not owned).
    void setReportLog(ReportLog* log) { m_reportLog = log; }
    ReportLog* reportLog() const { return m_reportLog; }

    // --- progress ------------------------------------------------------------------------------
    struct TickResult {
        std::int64_t fileDone = 0; ///< bytes of the file being copied that are in its partial file
        std::int64_t fileSize = 0; ///< of the file being copied, 0 between files
        /// StatusText + " [speed KB/s]", or "name: reading damaged area at 1.2 GB..." while the copy
        /// works through unreadable blocks; then, in a batch, " - " + `overall`. Empty when no time
        /// passed.
        std::string statusLine;
        std::string speed;           ///< the speed alone, as written in the status line
        std::int64_t damagedAt = -1; ///< where the copy reads block by block, -1 when it does not
        std::string damaged;         ///< "name: reading damaged area at 1.2 GB...", empty when not
        /// "file 12 of 2,999, 1.2 GB of 8.0 GB (15 %), 3 min left"; empty outside a batch.
        std::string overall;
        /// The batch's counts the texts were made from (all 0 outside a batch).
        BatchProgress::Snapshot batch;
    };
    /// The 500 ms tick: the file's bytes, the speed of the last tick, the batch's progress and a new
    /// speed-limit window. `now` is the tick's time.
    TickResult progressTick(const std::string& decimalSeparator, Clock::time_point now = Clock::now());
    CopyProgress& progress() { return m_progress; }
    /// A batch begins: the tick's count of moved bytes and its clock start afresh.
    void restartTick();
    /// The whole batch's counts: the batch fills them, the tick reads them.
    BatchProgress& batchProgress() { return m_batchProgress; }
    std::string statusText() const;
    /// Size of the file being copied (0 between files).
    std::int64_t sourceSize() const { return m_sourceSize.load(); }

    CopyReport& report() { return m_report; }
    /// What the current (or last) batch did; reset when a batch begins.
    const BatchSummary& summary() const { return m_summary; }
    void resetSummary() {
        m_summary = {};
        m_failedStillChecked = 0;
    }
    BatchSummary& summaryCounts() { return m_summary; }
    /// Of the failed files, those left checked for another try (a failed block, a full disk): the
    /// batch counts them as failed, not as pending.
    std::int64_t failedStillChecked() const { return m_failedStillChecked; }
    /// Adds a report line and shows it.
    void addReportLine(const std::string& message);
    /// Writes the report log's waiting lines: before anything that may wait long.
    void flushReport();

    CopyQueue& queue() const { return m_queue; }
    CopyHost& host() const { return m_host; }

  private:
    void flushReportIfDue();
    struct FileCopy;
    /// The rest of copyOneFile once the target is claimed and is not the source itself. A partial
    /// name not `partialLooked` at is taken for absent until its create finds otherwise.
    void copyClaimed(FileCopy& copy, const PathInfo& targetInfo, const PathInfo& partialInfo,
                     bool partialLooked);
    /// From the look at the names on: the decision about what is there, then the copy.
    void decideAndCopy(FileCopy& copy, const PathInfo& targetInfo, const PathInfo& partialInfo,
                       bool partialLooked);
    /// The partial name that was taken for absent, looked at after all: true when something is there,
    /// and the copy has been decided (and made) as for any name met.
    bool lookAgainAtPartial(FileCopy& copy, const PathInfo& targetInfo);
    /// Whether `target` or `partial` is the open source file itself: reported, and the entry failed.
    bool ontoItself(FileCopy& copy, const PathInfo& target, const PathInfo& partial);
    /// Opens the source (waiting for its share when that went away) and reports why it cannot be.
    bool openSource(FileCopy& copy);
    bool claimTarget(FileCopy& copy);
    /// Links, unusable names and files at the partial and map names that are not this program's.
    bool checkExistingNames(FileCopy& copy, const PathInfo& targetInfo, const PathInfo& partialInfo,
                            std::optional<CopyMark>& partialMark);
    /// The mark of the file at `path` when it is this program's (marked, or named by the journal).
    std::optional<CopyMark> ownMark(const FileCopy& copy, const std::string& path);
    void bindTarget(const FileCopy& copy);
    bool fits(const FileCopy& copy, std::int64_t needed);
    bool roomFor(const FileCopy& copy, std::int64_t needed, std::int64_t* free);
    void noRoom(const FileCopy& copy, std::int64_t needed, std::int64_t free);
    bool decideOnExisting(FileCopy& copy, bool targetExisted, const std::optional<CopyMark>& partialMark,
                          std::int64_t& startBlock);
    /// Asks the user what to do with the file met; false when Stop! came while the question waited.
    bool askUser(const ConflictQuestion& question, ConflictDecision& decision);
    bool prepareRewrite(FileCopy& copy);
    bool prepareResume(FileCopy& copy, bool targetExisted, const ConflictQuestion& question,
                       std::int64_t resumePoint, const std::optional<MapFile>& storedMap,
                       std::int64_t& startBlock);
    bool wholeFileMatches(FileCopy& copy, const std::string& existingPath, std::int64_t length,
                          const std::vector<ByteRange>& skip);
    void reportUnsynced(const FileCopy& copy, int error);
    /// How waiting for a source whose share stopped answering ended.
    enum class SourceReturn { Back, Changed, Gone, Stopped };
    /// Back moves `resumeAt` back to the first byte from `lastRunStart` on that differs from the
    /// source, if there is one.
    SourceReturn awaitSource(FileCopy& copy, std::int64_t& resumeAt, std::int64_t lastRunStart,
                             const std::vector<ByteRange>& skip);
    /// A share that went away before its file could be opened: Back with the file open.
    SourceReturn awaitShareBeforeOpening(FileCopy& copy);
    /// The wait both share: the lines, the paused clock, the backoff, the limit and Stop!; `poll`
    /// says how it ends, or nothing while it goes on.
    SourceReturn waitForShare(const FileCopy& copy, const std::function<std::optional<SourceReturn>()>& poll);
    /// True when `error`, met opening `source`, says its share stopped answering: a lost connection
    /// on a network mount, or a missing file under the mount point of a share this batch read from
    /// that is no longer mounted.
    bool shareGone(const std::string& source, int error) const;
    /// Waits `length`, looking at Stop! every 50 ms; false when it came.
    bool pauseUnlessStopped(Clock::duration length);
    /// Between blocks and files: waits while the batch is paused. Returns false when stopped.
    bool waitOutPause();
    void stopForLostSource(int error);
    void addFileLine(std::uint64_t copyNumber, const std::string& message);
    void reportCopied(std::uint64_t copyNumber, const std::string& target);
    void reportDateLost(const std::string& target);
    void setStatusText(const std::string& text);
    /// The status line of a tick (under m_statusMutex).
    std::string statusLineLocked(const TickResult& tick, Clock::time_point now) const;
    void noteData(Clock::time_point now);
    /// After this long without data the status line says so.
    static constexpr std::chrono::seconds kNoDataAfter{10};
    void journalRemove(const std::string& source);
    void copyBlocks(FileCopy& copy, std::int64_t startBlock);
    struct BlockCopy;
    /// How moving the bytes after the last whole block ended.
    enum class LastPart { Moved, SteppedBack, Ended };
    void startFileProgress(const FileCopy& copy, std::int64_t startBlock);
    /// Tells the transfer what a read error means and what to do before a block is zero-filled.
    void watchTransfer(BlockCopy& blocks);
    /// The whole blocks, run by run; false when the copy ended before them.
    bool moveWholeBlocks(BlockCopy& blocks);
    /// After a run under a speed limit: waits while the window is full; false when Stop! came.
    bool spendWindow(BlockCopy& blocks, std::int64_t moved);
    /// After a run with a checkpoint block: the progress told to the queue, a turn, the checkpoint, the map,
    /// the commit queue; false when Stop! came.
    bool passCheckpoint(BlockCopy& blocks);
    /// The bytes after the last whole block, and a last look at the source.
    LastPart moveLastPart(BlockCopy& blocks);
    bool recoverSource(BlockCopy& blocks);
    void moveFailed(BlockCopy& blocks, bool finalPart);
    /// Whether a read error in this copy is left to a rescue in phases: not where read errors stop
    /// the copy, on a share (which is waited for), or where no map can keep the rescue's state.
    bool rescues(const FileCopy& copy) const;
    /// Reads what is left of a damaged file in phases (RescuePass), from where the copy was, or from
    /// where the map of a stopped rescue says, and ends the copy.
    void rescueRest(BlockCopy& blocks, std::optional<RescueMap> resumed);
    /// The map of a rescue on the disk, after the data it calls copied; false when it cannot be.
    bool saveRescueMap(FileCopy& copy, const RescueMap& map);
    /// Ends the copy with its partial file kept for a resume; `message` (may be null) is reported.
    void endEarly(BlockCopy& blocks, const char* message);
    void endChanged(BlockCopy& blocks);
    void endLost(BlockCopy& blocks, int error);
    void complete(FileCopy& copy, const DamageMap& damage);
    void keepTimesAndMode(FileCopy& copy);
    /// Hands a small finished copy to the commit queue; false when its partial file could not be
    /// cut, and the copy is finished alone.
    bool queueCommit(FileCopy& copy, std::int64_t size, bool verify);
    /// Syncs the copy and reads it back from the disk; false, reported, when it is not the source.
    bool verifiedOnDisk(FileCopy& copy, std::int64_t size, const DamageMap& damage);
    /// The copy has its name and is on the disk: the list, the report, the counts and the journal.
    void finishCopied(FileCopy& copy, const DamageMap& damage, bool mapWanted);
    void reportVerifyError(const CompareOutcome& check, const std::string& source,
                           const std::string& partial);
    void saveDamageMap(FileCopy& copy, const DamageMap& damage, std::int64_t copiedUpTo);
    void commitIfDue();
    /// The report lines, counts and entries of committed files.
    void tellCommitted(std::vector<CommitQueue::Outcome> outcomes);
    void failBlock(int error, CopyFailure why);
    // A file the batch is done with: counted as failed (skipped) and its entry unchecked.
    void failEntry(EntryId entry, CopyFailure why, int error = 0);
    void skipEntry(EntryId entry, CopyFailure why);
    /// How the file in progress ends, for its outcome.
    void endAs(CopyEnd end, CopyFailure why, int error);
    /// The copy itself: copyOneFile wraps it with its outcome.
    void copyFile(const std::string& source, const std::string& target, EntryId entry);
    // Written data that did not reach the disk: reported, and the batch stops.
    void writeFailed(int error);

    CopyHost& m_host;
    CopyQueue& m_queue;
    std::mutex m_startedMutex;
    std::unordered_map<std::string, std::string> m_startedTargets;
    std::int64_t m_runSpan = 1;      ///< checkpoint intervals per run the last file's copy reached
    std::uint64_t m_copyNumbers = 0; ///< copies started, numbering them from 1
    std::atomic<std::uint64_t> m_currentCopy{0};  ///< the copy whose lines are being reported, 0 for none
    std::atomic<std::uint64_t> m_lastLineCopy{0}; ///< the copy the last report line belonged to
    BlockIo& m_io;
    CopyReport m_report;
    CommitQueue m_commits;

    std::atomic<bool> m_stopRequested{false};
    PauseGate m_pause;
    std::atomic<bool> m_stopPending{false}; ///< a stop was requested during this batch
    std::atomic<int> m_lastCopyError{0};
    std::atomic<bool> m_fileFailed{false};
    std::atomic<std::int32_t> m_blockSize{kDefaultBlockSize};
    std::atomic<bool> m_stopOnReadError{false};
    std::atomic<int> m_retryPasses{1};
    std::atomic<std::int64_t> m_slowReadMs{5000};
    std::atomic<DefaultAction> m_defaultAction{DefaultAction::Ask};
    std::atomic<ApplyToAllChoice> m_applyToAll{ApplyToAllChoice::None};
    std::atomic<bool> m_writeDamageMaps{true};
    std::atomic<bool> m_verifyAfterCopy{false};
    std::atomic<bool> m_safeNames{false};
    std::atomic<int> m_waitForSource{600};
    /// The mount points of the network shares this session has read from (worker thread only).
    std::set<std::string> m_sharePoints;
    FreeSpaceGauge m_freeSpace;     ///< worker thread only
    ListedMaps m_listedMaps;        ///< worker thread only
    std::string m_namesBelow;       ///< see nameFilesBelow (worker thread only)
    std::string m_targetNamesBelow; ///< see nameFilesBelow (worker thread only)
    ReportLog* m_reportLog = nullptr;
    BatchSummary m_summary;
    std::int64_t m_failedStillChecked = 0;
    FileOutcome m_outcome; ///< of the file in progress (worker thread only)

    SpeedBudget m_speed;
    CopyProgress m_progress;
    BatchProgress m_batchProgress;
    std::atomic<std::int64_t> m_sourceSize{0};
    mutable std::mutex m_statusMutex;
    std::string m_statusText;
    std::string m_fileName; ///< of the file whose blocks are being moved
    Clock::time_point m_tickStart = Clock::now();
    Clock::time_point m_lastDataAt = Clock::now(); ///< the last tick that saw bytes move
};

} // namespace vxn
