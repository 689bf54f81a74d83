#include "engine/copy/copybatch.h"

#include "engine/copy/copysession.h"
#include "engine/copy/namecollisions.h"
#include "engine/copy/reportlog.h"
#include "engine/io/fileaccess.h"
#include "engine/io/paths.h"
#include "engine/io/safename.h"
#include "engine/journal/journal.h"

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
    CopyHost& host = m_session.host();
    for (;;) {
        const std::optional<ListEntry> entry = host.firstCheckedEntry();
        if (!entry)
            return std::nullopt;
        if (!m_started) {
            m_started = true;
            m_session.report().clear();
            m_session.resetSummary();
            if (m_session.reportLog())
                m_session.reportLog()->beginBatch();
            // Per-file journal updates may now trail by up to a second; finish() writes them. What
            // the journal held before is what earlier batches started.
            if (m_session.journal()) {
                rememberStartedCopies();
                m_session.journal()->setWriteBehind(true);
            }
            countBatch();
            if (m_onSetUp)
                m_onSetUp();
        }
        if (!m_session.clearStopForNextFile())
            return std::nullopt; // Stop! came between two files
        const std::string name = FileNameOf(entry->source);
        const std::int64_t size = sizeOf(entry->id, entry->source);
        if (name.empty()) {
            host.uncheckEntry(entry->id);
            m_session.batchProgress().fileFinished(size);
            continue;
        }
        FileJob job{entry->id, entry->source, targetOf(*entry)};
        if (entry->target.empty() && FileNameOf(job.target) != name)
            m_session.addReportLine(name + " is copied as " + FileNameOf(job.target) +
                                    ": the drive refuses " + RefusedCharactersIn(name) + " in names");
        // A binding whose copy left nothing behind is forgotten: the file goes where this Copy
        // sends it, and the list shows it bound again once its copy starts.
        const bool stale = !entry->target.empty() && job.target != entry->target;
        if (stale)
            host.setEntryTarget(entry->id, {});
        else if (!entry->target.empty())
            m_session.addStartedTarget(job.source, job.target);
        if (m_session.journal()) {
            if (stale)
                m_session.journal()->journalRebind(job.source, job.target);
            else
                m_session.journal()->journalAdd(job.source, job.target);
        }
        // What a file left behind that ended early is not the next one's progress.
        m_session.progress().BytesDone = 0;
        m_currentSize = size;
        m_session.batchProgress().startFile(size);
        host.showStatus("Please wait...");
        host.yieldTurn();
        return job;
    }
}

void CopyBatch::rememberStartedCopies() {
    std::unordered_map<std::string, std::string> started;
    for (JournalEntry& e : m_session.journal()->journalLoad().entries)
        if (!e.target.empty())
            started.emplace(std::move(e.source), std::move(e.target));
    m_session.setStartedTargets(std::move(started));
}

std::string CopyBatch::targetOf(const ListEntry& entry) const {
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

std::vector<ListEntry> CopyBatch::refuseCollisions(std::vector<ListEntry> entries) {
    std::vector<std::string> targets;
    targets.reserve(entries.size());
    for (const ListEntry& entry : entries)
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
        m_session.host().uncheckEntry(entries[c.index].id);
        refused[c.index] = true;
    }
    std::vector<ListEntry> kept;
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
    for (const ListEntry& entry : refuseCollisions(m_session.host().checkedEntries())) {
        const std::int64_t size = SizeOfFile(entry.source);
        if (m_sizes.emplace(entry.id, size).second) {
            ++files;
            bytes += size;
        }
    }
    m_session.restartTick();
    m_session.batchProgress().begin(files, bytes, Clock::now());
}

std::int64_t CopyBatch::sizeOf(EntryId entry, const std::string& source) {
    if (const auto known = m_sizes.find(entry); known != m_sizes.end())
        return known->second;
    // Added to the list while the batch runs, or a host that does not list its entries.
    const std::int64_t size = SizeOfFile(source);
    m_sizes.emplace(entry, size);
    m_session.batchProgress().addFile(size);
    return size;
}

bool CopyBatch::afterFile() {
    // A file the user stopped is still pending; any other end (copied, skipped, failed) counts.
    if (m_currentSize >= 0 && (!m_session.stopRequested() || m_session.fileFailed()))
        m_session.batchProgress().fileFinished(m_currentSize);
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
        m_session.summaryCounts().pending =
            std::max<std::int64_t>(0, m_session.host().checkedEntryCount() - m_session.failedStillChecked());
        m_session.addReportLine(FormatBatchSummary(m_session.summary()));
        if (m_session.reportLog())
            m_session.reportLog()->endBatch();
    }
    m_session.batchProgress().end();
    m_session.endBatchStop();
    if (m_session.journal())
        m_session.journal()->setWriteBehind(false);
}

bool RunBatch(CopyBatch& batch, CopySession& session) {
    while (const auto job = batch.next()) {
        session.copyOneFile(job->source, job->target, job->entry);
        if (!batch.afterFile())
            break;
    }
    batch.finish();
    return batch.started();
}

} // namespace vxn
