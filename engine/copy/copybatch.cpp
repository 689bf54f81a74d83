#include "engine/copy/copybatch.h"

#include "engine/copy/copysession.h"
#include "engine/copy/namecollisions.h"
#include "engine/copy/reportlog.h"
#include "engine/io/fileaccess.h"
#include "engine/io/paths.h"
#include "engine/io/safename.h"
#include "engine/queue/copyqueue.h"

#include <algorithm>

namespace vxn {

CopyBatch::CopyBatch(CopySession& session, std::string targetFolder, std::function<void()> onSetUp)
    : m_session(session), m_targetFolder(std::move(targetFolder)), m_onSetUp(std::move(onSetUp)) {
    // An answer given for all files lasts one batch.
    m_session.setApplyToAllChoice(ApplyToAllChoice::None);
}

CopyBatch::~CopyBatch() {
    finish();
}

std::optional<CopyBatch::FileJob> CopyBatch::next() {
    CopyQueue& queue = m_session.queue();
    for (;;) {
        const std::optional<QueueEntry> entry = queue.firstChecked();
        if (!entry)
            return std::nullopt;
        if (!m_started)
            setUp();
        if (!m_session.clearStopForNextFile())
            return std::nullopt; // Stop! came between two files
        const std::string name = FileNameOf(entry->source);
        const std::int64_t size = sizeOf(entry->id, entry->source);
        if (name.empty()) {
            queue.setChecked(entry->id, false);
            m_session.batchProgress().fileFinished(size, false, Clock::now());
            continue;
        }
        FileJob job{entry->id, entry->source, targetOf(*entry), m_notPlain.count(entry->id) == 0};
        bindJob(job, *entry);
        // What a file left behind that ended early is not the next one's progress.
        m_session.progress().BytesDone = 0;
        m_currentSize = size;
        m_session.batchProgress().startFile(size);
        m_session.host().showStatus("Please wait...");
        m_session.host().yieldTurn();
        return job;
    }
}

void CopyBatch::setUp() {
    m_started = true;
    m_session.report().clear();
    m_session.resetSummary();
    m_session.listFoldersAgain();
    if (m_session.reportLog())
        m_session.reportLog()->beginBatch();
    // Per-file journal updates may now trail by up to a second; finish() writes them. What the
    // journal held before is what earlier batches started.
    m_session.setStartedTargets(m_session.queue().beginBatch());
    countBatch();
    if (m_onSetUp)
        m_onSetUp();
}

void CopyBatch::bindJob(const FileJob& job, const QueueEntry& entry) {
    CopyQueue& queue = m_session.queue();
    const std::string name = FileNameOf(entry.source);
    if (entry.target.empty() && FileNameOf(job.target) != name)
        m_session.addReportLine(name + " is copied as " + FileNameOf(job.target) + ": the drive refuses " +
                                RefusedCharactersIn(name) + " in names");
    // A binding whose copy left nothing behind is forgotten: the file goes where this Copy sends
    // it, and the list shows it bound again once its copy starts.
    const bool stale = !entry.target.empty() && job.target != entry.target;
    if (stale)
        queue.setTarget(job.entry, {});
    else if (!entry.target.empty())
        m_session.addStartedTarget(job.source, job.target);
    queue.recordTarget(job.source, job.target, stale);
}

std::string CopyBatch::targetOf(const QueueEntry& entry) const {
    // A copy that was started before continues into the target it started with, as long as its
    // partial file is there to continue.
    if (!entry.target.empty() && ExamineName(PartialPathOf(entry.target)).state != PathState::Missing)
        return entry.target;
    const std::string name = FileNameOf(entry.source);
    if (m_session.safeNames() && !RefusedCharactersIn(name).empty() &&
        FolderRefusesCharacters(m_targetFolder))
        return WithTrailingSlash(m_targetFolder) + SafeNameOf(name);
    return WithTrailingSlash(m_targetFolder) + name;
}

std::vector<QueueEntry> CopyBatch::refuseCollisions(std::vector<QueueEntry> entries) {
    std::vector<std::string> targets;
    targets.reserve(entries.size());
    for (const QueueEntry& entry : entries)
        targets.push_back(targetOf(entry));
    const std::vector<NameCollision> collisions = FindNameCollisions(targets);
    if (collisions.empty())
        return entries;
    std::vector<bool> refused(entries.size());
    for (const NameCollision& c : collisions) {
        m_session.addReportLine("Can't copy " + entries[c.index].source +
                                ": its unfinished copy would be named " + c.name + ", the target of " +
                                entries[c.other].source + ", skipping!");
        ++m_session.summaryCounts().failed;
        m_session.queue().settle(entries[c.index].id, {CopyEnd::Failed, CopyFailure::NameCollision});
        refused[c.index] = true;
    }
    std::vector<QueueEntry> kept;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!refused[i])
            kept.push_back(std::move(entries[i]));
    return kept;
}

void CopyBatch::countBatch() {
    // Once per batch: one stat per source, so the list may be long without costing the ticks. Files
    // whose names would meet are refused before anything is copied.
    std::int64_t files = 0;
    std::int64_t bytes = 0;
    for (const QueueEntry& entry : refuseCollisions(m_session.queue().checkedEntries())) {
        if (m_sizes.count(entry.id) == 0) {
            ++files;
            bytes += count(entry.id, entry.source);
        }
    }
    m_session.restartTick();
    m_session.batchProgress().begin(files, bytes, Clock::now());
}

std::int64_t CopyBatch::sizeOf(EntryId entry, const std::string& source) {
    if (const auto known = m_sizes.find(entry); known != m_sizes.end())
        return known->second;
    // Added to the queue while the batch runs.
    const std::int64_t size = count(entry, source);
    m_session.batchProgress().addFile(size);
    return size;
}

std::int64_t CopyBatch::count(EntryId entry, const std::string& source) {
    const PathInfo info = Examine(source);
    const bool plain = info.state == PathState::PlainFile;
    const std::int64_t size = plain ? info.size : 0;
    m_sizes.emplace(entry, size);
    if (!plain)
        m_notPlain.insert(entry);
    return size;
}

bool CopyBatch::afterFile(const FileOutcome& outcome) {
    // A file the user stopped is still pending; any other end (copied, skipped, failed) counts.
    if (m_currentSize >= 0 && outcome.end != CopyEnd::Stopped)
        m_session.batchProgress().fileFinished(m_currentSize, IsCopied(outcome.end), Clock::now());
    m_currentSize = -1;
    if (IsDiskFull(m_session.lastCopyError()))
        return false;
    m_session.clearLastCopyError();
    return !m_session.stopRequested();
}

void CopyBatch::finish() {
    if (m_finished)
        return;
    m_finished = true;
    m_session.commitCompleted();
    if (m_started) {
        if (m_beforeSummary)
            m_beforeSummary();
        m_session.summaryCounts().pending =
            std::max<std::int64_t>(0, m_session.queue().checkedCount() - m_session.failedStillChecked());
        m_session.addReportLine(FormatBatchSummary(m_session.summary()));
        if (m_session.reportLog())
            m_session.reportLog()->endBatch();
    }
    m_session.batchProgress().end();
    m_session.endBatchStop();
    m_session.queue().endBatch();
}

FileOutcome CopyJob(CopySession& session, const CopyBatch::FileJob& job) {
    if (!job.plainFile)
        return session.copyOneFile(job.source, job.target, job.entry);
    PathInfo file;
    file.state = PathState::PlainFile;
    return session.copyOneFile(job.source, job.target, job.entry, file);
}

bool RunBatch(CopyBatch& batch, CopySession& session) {
    while (const auto job = batch.next()) {
        if (!batch.afterFile(CopyJob(session, *job)))
            break;
    }
    batch.finish();
    return batch.started();
}

} // namespace vxn
