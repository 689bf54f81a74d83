#pragma once

#include "engine/queue/fileoutcome.h"
#include "engine/queue/queueentry.h"

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vxn {

class CopySession;

/// The scan of one Copy press: the checked entries of the copy queue, one after another, from the
/// top each time (the copy unchecks or removes every entry it is done with), into one target folder.
///
/// UI-free and step-wise, so a window can run each file on a worker thread between `next()` and
/// `afterFile()`, while `RunBatch` runs the same steps in one go.
class CopyBatch {
  public:
    struct FileJob {
        EntryId entry = kNoEntry;
        std::string source;
        std::string target;
        /// The source was a plain file when the batch counted it: its copy need not look at it
        /// again before opening it (the file opened is what the copy checks).
        bool plainFile = false;
    };

    /// `onSetUp` runs once, at the first checked entry, after the report has been cleared.
    CopyBatch(CopySession& session, std::string targetFolder, std::function<void()> onSetUp = {});
    ~CopyBatch();

    /// The next file to copy, or nothing when no checked entry is left.
    std::optional<FileJob> next();
    /// Whether the scan goes on after a file that ended as `outcome`: not after a stop, a failed
    /// block or a full disk.
    bool afterFile(const FileOutcome& outcome);
    /// Completed files get their names and the journal reaches the disk. Idempotent.
    void finish();

    /// True once the first checked entry was met (false: "No files selected!").
    bool started() const { return m_started; }
    /// Called by finish() once every file has its outcome, just before the summary line.
    void setBeforeSummary(std::function<void()> beforeSummary) { m_beforeSummary = std::move(beforeSummary); }

  private:
    /// At the first checked entry: a fresh report, the journal's earlier copies, the count.
    void setUp();
    void countBatch();
    /// Where the entry's file goes: the target its copy started with, or the batch's folder.
    std::string targetOf(const QueueEntry& entry) const;
    /// Tells the report about a changed name, and the queue and the journal about the job's target.
    void bindJob(const FileJob& job, const QueueEntry& entry);
    /// Refuses the entries whose names would meet an earlier entry's target; returns the others.
    std::vector<QueueEntry> refuseCollisions(std::vector<QueueEntry> entries);
    std::int64_t sizeOf(EntryId entry, const std::string& source);
    /// Counts one source not counted yet (one look at it) under its entry; returns its size.
    std::int64_t count(EntryId entry, const std::string& source);

    CopySession& m_session;
    std::string m_targetFolder;
    std::function<void()> m_onSetUp;
    std::function<void()> m_beforeSummary;
    bool m_started = false;
    bool m_finished = false;
    /// The sizes found when the batch was counted, by entry.
    std::unordered_map<EntryId, std::int64_t> m_sizes;
    /// The counted sources that were no plain file (folders, missing ones): few, so kept apart.
    std::unordered_set<EntryId> m_notPlain;
    std::int64_t m_currentSize = -1; ///< of the file handed out by next(), -1 for none
};

/// Copies the file (or folder) of one job of a batch.
FileOutcome CopyJob(CopySession& session, const CopyBatch::FileJob& job);

/// Runs a whole batch on the calling thread. Returns whether any checked entry was met.
bool RunBatch(CopyBatch& batch, CopySession& session);

} // namespace vxn
