#include "engine/copy/copybatch.h"

#include "engine/copy/copysession.h"
#include "engine/copy/reportlog.h"
#include "engine/io/fileaccess.h"
#include "engine/io/paths.h"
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
            // Per-file journal updates may now trail by up to a second; finish() writes them.
            if (m_session.journal())
                m_session.journal()->setWriteBehind(true);
            if (m_onSetUp)
                m_onSetUp();
        }
        if (!m_session.clearStopForNextFile())
            return std::nullopt; // Stop! came between two files
        const std::string name = FileNameOf(entry->source);
        if (name.empty()) {
            host.uncheckEntry(entry->id);
            continue;
        }
        // A copy that was started before continues into the target it started with.
        FileJob job{entry->id, entry->source,
                    entry->target.empty() ? AddTrailingBackslash(m_targetFolder) + name : entry->target};
        if (entry->target.empty())
            host.setEntryTarget(entry->id, job.target);
        if (m_session.journal())
            m_session.journal()->journalAdd(job.source, job.target);
        host.showStatus("Please wait...");
        host.yieldTurn();
        return job;
    }
}

bool CopyBatch::afterFile() {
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
