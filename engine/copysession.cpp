/*
 * Copies one source file into a partial file beside its target and then gives it the target's
 * name, one file per CopyOneFile call. The call checks the source and target first, settles an
 * existing target or partial file by asking the host or applying the default action (skip, rewrite
 * or append), and then moves whole blocks in runs through BlockTransfer. The partial last block is
 * moved next, and complete() finishes the file. Completed files under kGroupCommitBelow wait in
 * m_commits until CommitCompleted renames them together, while larger ones are renamed at once.
 * m_stopRequested ends the run at the next check, and m_statusMutex guards the status text and the
 * tick start that ProgressTick reads.
 */
#include "copysession.h"

#include "blockio.h"
#include "blocktransfer.h"
#include "copyfiles.h"
#include "fileaccess.h"
#include "journal.h"
#include "paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <strings.h>

namespace vxn {
namespace {

// Files below this size wait in the commit queue for a shared sync; larger ones are synced on their
// own, where the sync costs little next to the copy.
constexpr std::int64_t kGroupCommitBelow = 1 << 20;
// The progress width in units once a file's whole blocks are done: the tray tip shows Units / 3,
// so 300 units read as 100 %.
constexpr std::int64_t kProgressWidth = 300;

// The lengths are compared first, so strncasecmp over a.size() bytes never reads past the end of
// b.
bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace

// The per-file state of one CopyOneFile call.
struct CopySession::FileCopy {
    std::string source;
    std::string target;
    std::string partial;
    std::string name;
    EntryId entry = kNoEntry;
    std::int32_t blockSize = kDefaultBlockSize;
    std::int32_t checkpointInterval = 256;
    CopyFiles files;
};

// A null io selects the real system calls from SystemBlockIo().
CopySession::CopySession(CopyHost& host, Journal* journal, BlockIo* io)
    : m_host(host), m_journal(journal), m_io(io ? *io : SystemBlockIo())
{
}

CopySession::~CopySession()
{
    // Files still waiting in the commit queue get their names before the session goes away.
    CommitCompleted();
}

void CopySession::requestStop()
{
    m_stopRequested = true;
    // Wakes a copy that waits for the speed window, so waitWhileFull returns and the loop sees the
    // stop flag.
    m_speed.wake();
}

void CopySession::setBlockSize(std::int32_t blockSize)
{
    // An invalid size is ignored. CopyOneFile reads the value once, so a change takes effect from
    // the next file on.
    if (IsBlockSize(blockSize))
        m_blockSize = blockSize;
}

std::string CopySession::statusText() const
{
    std::lock_guard guard(m_statusMutex);
    return m_statusText;
}

void CopySession::setStatusText(const std::string& text)
{
    std::lock_guard guard(m_statusMutex);
    m_statusText = text;
}

void CopySession::AddReportLine(const std::string& message)
{
    const std::string line = m_report.AddReportLine(message);
    m_host.reportLine(message, line);
}

void CopySession::journalRemove(const std::string& source)
{
    if (m_journal)
        m_journal->JournalRemove(source);
}

// Each early return calls endListEntry, so the host's entry is only unchecked. Only complete()
// removes the entry, once the copy has its name or is queued for it.
void CopySession::CopyOneFile(const std::string& source, const std::string& target, EntryId entry)
{
    FileCopy copy;
    copy.source = source;
    copy.target = target;
    copy.partial = PartialPathOf(target);
    copy.name = FileNameOf(source);
    copy.entry = entry;
    copy.blockSize = m_blockSize.load();
    copy.checkpointInterval = CheckpointIntervalFor(copy.blockSize);
    const auto endListEntry = [&] {
        if (entry != kNoEntry)
            m_host.uncheckEntry(entry);
    };

    // Only a folder is rejected here. A missing or unreadable source is caught by TestOpenSource
    // below.
    const PathInfo sourceInfo = Examine(source);
    if (sourceInfo.folder) {
        AddReportLine(source + " is folder or locked, skipping");
        journalRemove(source);
        endListEntry();
        return;
    }
    // Besides the same name, the same file under another name (a link, "dir/./file") would be
    // renamed away and deleted by a rewrite: never copy a file onto itself or its partial file.
    const PathInfo targetInfo = Examine(target);
    const PathInfo partialInfo = Examine(copy.partial);
    if (EqualIgnoringCase(source, target) || sourceInfo.sameFileAs(targetInfo) || sourceInfo.sameFileAs(partialInfo)) {
        AddReportLine("Can't copy file to itself!");
        journalRemove(source);
        endListEntry();
        return;
    }
    // A completed file of the same target still waiting for its name must get it before we look.
    const bool committedNow = m_commits.holdsTarget(target);
    if (committedNow)
        CommitCompleted();

    setStatusText(copy.name + "...");
    m_host.yieldTurn();

    const SourceOpenResult opened = copy.files.TestOpenSource(source);
    // The source size is read even when the open failed, but it is used only after the Ok check.
    m_fileFailed = false;
    const std::int64_t sourceSize = copy.files.SourceSize();
    if (opened != SourceOpenResult::Ok) {
        if (opened == SourceOpenResult::Locked)
            AddReportLine("File " + source + " locked!");
        else
            AddReportLine("Data read error " + source + ", skipping!");
        endListEntry();
        return;
    }

    // An existing target counts as an existing partial file, because it is moved to the partial
    // name next.
    const bool targetExisted = (committedNow ? FileState(target) : targetInfo.state) == PathState::PlainFile;
    const PathState existing =
        targetExisted ? PathState::PlainFile : committedNow ? FileState(copy.partial) : partialInfo.state;
    if (existing == PathState::NotUsable) {
        AddReportLine("Can't write to " + copy.partial);
        endListEntry();
        return;
    }

    std::int64_t startBlock = 0;
    if (existing == PathState::PlainFile) {
        // The finished target now sits under the partial name. Skip, and an append that cannot
        // happen, move it back.
        if (targetExisted)
            MoveReplacing(target, copy.partial);
        AddReportLine(copy.partial + " exists!");

        ConflictQuestion question{source, copy.partial, -1, -1};
        ConflictDecision decision = ConflictDecision::Skip;
        const DefaultAction defaultAction = m_defaultAction.load();
        question.sourceSize = sourceSize;
        question.partialSize = SizeOfFile(copy.partial);
        // With a default action that needs no question, the user is not asked and nothing is
        // committed or flushed first.
        if (DecidesWithoutAsking(defaultAction, m_applyToAll.load())) {
            decision = AutomaticDecision(defaultAction, m_applyToAll.load());
        } else {
            // Everything done so far is on disk before the user is asked.
            CommitCompleted();
            if (m_journal)
                m_journal->flush();
            const ConflictAnswer answer = m_host.askConflict(question);
            decision = answer.decision;
            if (answer.applyToAll != ApplyToAllChoice::None)
                m_applyToAll = answer.applyToAll;
        }

        if (decision == ConflictDecision::Skip) {
            if (targetExisted)
                MoveReplacing(copy.partial, target);
            setStatusText("Skipping " + copy.name);
            endListEntry();
            return;
        }
        if (decision == ConflictDecision::Rewrite) {
            DeleteFileQuiet(copy.partial);
            setStatusText("Rewriting " + copy.name);
        } else {
            setStatusText("Appending " + copy.name);
            // A partial file longer than the source cannot be its beginning: for example, a
            // 5,000-byte source against an 8,000-byte partial is skipped.
            if (question.sourceSize < question.partialSize) {
                AddReportLine("New size, skipping " + source);
                if (targetExisted)
                    MoveReplacing(copy.partial, target);
                endListEntry();
                return;
            }
            // The resume starts at the last whole block of the partial file. A 10,000-byte partial
            // with 4,096-byte blocks gives startBlock 2, so the copy resumes at byte 8,192 and
            // rewrites the 1,808 bytes after it.
            startBlock = question.partialSize / copy.blockSize;
        }
    }

    AddReportLine(statusText());
    // A 10,000-byte source with 4,096-byte blocks gives nBlocks 2 and rest 1,808. rest is always
    // below the block size, so it fits in int32.
    const std::int64_t nBlocks = sourceSize / copy.blockSize;
    const auto rest = static_cast<std::int32_t>(sourceSize - nBlocks * copy.blockSize);
    if (!copy.files.OpenPartial(copy.partial)) {
        AddReportLine("Can't create file!");
        copy.files.CloseQuietly();
        endListEntry();
        return;
    }

    m_sourceSize = sourceSize;
    m_host.setProgressVisible(true);
    m_progress.UnitBytes = UnitBytesFor(sourceSize);
    // Progress starts at the resume offset, so an appended file does not count its kept blocks
    // again.
    m_progress.BytesDone = startBlock * copy.blockSize;
    m_progress.Units = 0;
    m_progress.TickBytes = 0;
    m_speed.openWindow();
    {
        std::lock_guard guard(m_statusMutex);
        m_tickStart = Clock::now();
    }

    BlockTransfer transfer(m_io, copy.files.source(), copy.files.partial(), copy.blockSize,
                           m_stopOnReadError.load(), [this](const std::string& m) { AddReportLine(m); });
    // Until a block is written, the partial file keeps what it had up to the resume point.
    transfer.setWritePosition(std::min(startBlock * copy.blockSize, copy.files.PartialSize()));

    // Closing at the write position keeps everything written so far in the partial file, ready for
    // a later resume.
    const auto endEarly = [&](bool interrupted) {
        transfer.reportZeroedRun();
        m_host.setProgressVisible(false);
        if (interrupted)
            AddReportLine("Copying has been interrupted!");
        copy.files.CloseCopyFiles(transfer.writePosition());
        m_sourceSize = 0;
    };
    const auto blockFailed = [&] {
        m_lastCopyError = transfer.lastError();
        m_fileFailed = true;
        // A failed block stops the whole session, not only this file.
        m_stopRequested = true;
    };

    const std::int64_t interval = copy.checkpointInterval;
    std::int64_t w = startBlock;
    while (w < nBlocks) {
        // A run ends at the next checkpoint block, at the last whole block, and, with a speed
        // limit, at the block that fills the current window.
        std::int64_t last = std::min(((w + interval - 1) / interval) * interval, nBlocks - 1);
        const bool limited = m_speed.limited();
        if (limited)
            last = std::min(last, w + m_speed.blocksLeftInWindow(copy.blockSize) - 1);
        const std::int64_t count = last - w + 1;

        m_lastCopyError = 0;
        if (!transfer.moveBlocks(w, count)) {
            blockFailed();
            endEarly(false);
            return;
        }
        const std::int64_t moved = count * copy.blockSize;
        m_progress.TickBytes += moved;
        m_progress.BytesDone += moved;
        w = last + 1;

        if (limited) {
            m_speed.consume(moved);
            m_host.yieldTurn();
            // A false return from waitWhileFull ends the copy as interrupted, like a stop request.
            if (m_stopRequested || !m_speed.waitWhileFull(m_stopRequested)) {
                endEarly(true);
                return;
            }
        }
        // A run that ends at nBlocks - 1 makes a checkpoint only if that block number is itself a
        // multiple of interval.
        if (last % interval == 0) {
            m_host.refreshTrayTip(source + " - " + std::to_string(m_progress.Units.load() / 3) + " %");
            m_host.yieldTurn();
            if (m_stopRequested) {
                endEarly(true);
                return;
            }
            // The checkpoint records how far the partial file is valid. It then gives waiting
            // small files their names if the queue is due.
            copy.files.Checkpoint(transfer.writePosition());
            commitIfDue();
        }
    }

    m_host.setProgressWidth(kProgressWidth);
    m_progress.BytesDone += rest;
    // The bar is shown full before the final part is moved.
    m_progress.Units = kProgressWidth;
    m_lastCopyError = 0;
    // After the loop w is nBlocks, so the final part of rest bytes (possibly 0) starts right after
    // the last whole block.
    if (!transfer.moveFinalPart(std::max(w, nBlocks), rest)) {
        blockFailed();
        transfer.reportZeroedRun();
        m_host.setProgressVisible(false);
        if (IsDiskFull(transfer.lastError()))
            AddReportLine("Write Error! Disk Full!");
        copy.files.CloseCopyFiles(transfer.writePosition());
        m_sourceSize = 0;
        return;
    }
    transfer.reportZeroedRun();
    // The partial file is declared complete at the source size before complete() closes or queues
    // it.
    transfer.setWritePosition(sourceSize);
    complete(copy);
}

void CopySession::complete(FileCopy& copy)
{
    m_host.setProgressVisible(false);
    m_host.setProgressWidth(0);
    m_progress.Units = 0;
    m_progress.BytesDone = 0;
    m_sourceSize = 0;

    // The partial file is renamed only when it can be: a target the user may not replace keeps the
    // complete copy under the partial name, reported as a failure, with its journal entry.
    const auto cannotRename = [&] {
        AddReportLine("Can't rename " + copy.partial + " to " + copy.target + "!");
        if (copy.entry != kNoEntry)
            m_host.uncheckEntry(copy.entry);
    };
    const std::int64_t size = copy.files.SourceSize();
    // A small file is queued with its descriptor still open. If ReleasePartial returns no
    // descriptor, it falls through to the direct close and rename below.
    if (size < kGroupCommitBelow) {
        // The check comes before queueing, so a target the user may not replace never enters the
        // queue.
        if (!CanReplace(copy.target)) {
            copy.files.CloseCopyFiles(size);
            cannotRename();
            return;
        }
        const int fd = copy.files.ReleasePartial(size);
        if (fd >= 0) {
            if (copy.entry != kNoEntry)
                m_host.removeEntry(copy.entry);
            m_commits.add({fd, copy.source, copy.partial, copy.target, size});
            AddReportLine("File copied!");
            commitIfDue();
            return;
        }
    }

    // A nonzero result is the errno of closing the copy, and the file keeps its partial name.
    const int error = copy.files.CloseCopyFiles(size);
    if (error != 0) {
        // The data did not reach the disk (a late full disk, a failing device): a write error.
        m_lastCopyError = error;
        m_fileFailed = true;
        m_stopRequested = true;
        AddReportLine("Error: can't write!");
        if (IsDiskFull(error))
            AddReportLine("Write Error! Disk Full!");
        return;
    }
    if (!MoveReplacing(copy.partial, copy.target)) {
        cannotRename();
        return;
    }
    if (copy.entry != kNoEntry)
        m_host.removeEntry(copy.entry);
    AddReportLine("File copied!");
    // The journal entry goes only after the rename, so a copy that stops earlier can still be
    // found again.
    journalRemove(copy.source);
}

void CopySession::commitIfDue()
{
    if (m_commits.due())
        CommitCompleted();
}

// Renamed sources leave the journal. A rename refused for permission (EACCES, EPERM) is only
// reported; any other error stops the session.
void CopySession::CommitCompleted()
{
    std::vector<CommitQueue::Failure> failures;
    for (const auto& source : m_commits.commit(failures))
        journalRemove(source);
    for (const auto& f : failures) {
        AddReportLine("Can't rename " + f.item.partial + " to " + f.item.target + "!");
        if (f.error != EACCES && f.error != EPERM) {
            m_lastCopyError = f.error;
            m_stopRequested = true;
        }
    }
}

// Units come from BytesDone / UnitBytes. Speed is the bytes moved since the last tick over the
// time since then, with TickBytes reset by the exchange. A new speed window opens on each tick.
CopySession::TickResult CopySession::ProgressTick(const std::string& decimalSeparator)
{
    TickResult result;
    const std::int64_t unitBytes = m_progress.UnitBytes.load();
    if (unitBytes > 0)
        m_progress.Units = m_progress.BytesDone.load() / unitBytes;
    result.units = m_progress.Units.load();
    m_speed.openWindow();

    const Clock::time_point now = Clock::now();
    std::lock_guard guard(m_statusMutex);
    const double elapsed = std::chrono::duration<double>(now - m_tickStart).count();
    const std::int64_t bytes = m_progress.TickBytes.exchange(0);
    if (elapsed > 0) {
        // With no time elapsed, speed and statusLine stay empty instead of dividing by zero.
        result.speed = FormatSpeed(bytes, elapsed, decimalSeparator);
        result.statusLine = m_statusText + " [" + result.speed + " KB/s]";
    }
    m_tickStart = now;
    return result;
}

} // namespace vxn
