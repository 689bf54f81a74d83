#include "engine/copy/copysession.h"

#include "engine/copy/blocktransfer.h"
#include "engine/copy/copyfiles.h"
#include "engine/copy/damagemap.h"
#include "engine/copy/reportlog.h"
#include "engine/copy/verifycopy.h"
#include "engine/io/blockio.h"
#include "engine/io/fileaccess.h"
#include "engine/io/freespace.h"
#include "engine/io/lockedfile.h"
#include "engine/io/paths.h"
#include "engine/io/targetlock.h"
#include "engine/journal/journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vxn {
namespace {

// Files below this size (the commit group's byte cap) wait in the commit queue for a shared sync;
// larger ones are synced on their own, where the sync costs little next to the copy. A sync of its
// own for every 1 MiB file cost three times the copy.
constexpr std::int64_t kGroupCommitBelow = 64 << 20;
constexpr std::int64_t kProgressWidth = 300;

std::string ErrorText(int error) {
    return std::strerror(error);
}

// Why the file at `existing` must not be resumed from `resumePoint`: the stretch before it is not
// what the source holds there. Empty when it may (or when it cannot be opened: the open for writing
// that follows reports that).
std::string ResumeRefusal(int source, const std::string& existing, std::int64_t resumePoint,
                          const DamageMap& damage) {
    if (resumePoint <= 0)
        return {};
    const UniqueFd file(::open(existing.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
    if (!file)
        return {};
    const CompareOutcome outcome = CheckResumePoint(source, file.get(), resumePoint, damage.ranges());
    switch (outcome.result) {
    case CompareOutcome::Result::Same:
        return {};
    case CompareOutcome::Result::Different:
        return "The existing file differs from the source at byte " +
               std::to_string(outcome.firstDifference) + ": it is not an unfinished copy of this file.";
    case CompareOutcome::Result::SourceError:
        return "The source cannot be read to compare it with the existing file (" + ErrorText(outcome.error) +
               ").";
    case CompareOutcome::Result::CopyError:
        return "The existing file cannot be read to compare it with the source (" + ErrorText(outcome.error) +
               ").";
    }
    return {};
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
    std::int64_t sourceSize = 0;
    std::string mapPath;
    DamageMap carried;         // zero-filled stretches from earlier runs of this copy (a resume)
    bool mapOnDisk = false;    // a map may exist at mapPath and must follow the copy's outcome
    std::int64_t mapBytes = 0; // the damaged bytes the map on disk names
    TargetLock lock;           // declared before the files: released only after they are closed
    CopyFiles files;
};

CopySession::CopySession(CopyHost& host, Journal* journal, BlockIo* io)
    : m_host(host), m_journal(journal), m_io(io ? *io : SystemBlockIo()) {}

CopySession::~CopySession() {
    commitCompleted();
}

void CopySession::requestStop() {
    m_stopPending = true;
    m_stopRequested = true;
    m_speed.wake();
}

void CopySession::clearStop() {
    m_stopPending = false;
    m_stopRequested = false;
}

bool CopySession::clearStopForNextFile() {
    // Cleared first and the request looked at after, so a request racing with this call is never
    // lost: either it is seen here, or it sets the flag again after the clear.
    m_stopRequested = false;
    if (m_stopPending) {
        m_stopRequested = true;
        return false;
    }
    return true;
}

void CopySession::setBlockSize(std::int32_t blockSize) {
    if (IsBlockSize(blockSize))
        m_blockSize = blockSize;
}

std::string CopySession::statusText() const {
    std::lock_guard guard(m_statusMutex);
    return m_statusText;
}

void CopySession::setStatusText(const std::string& text) {
    std::lock_guard guard(m_statusMutex);
    m_statusText = text;
}

void CopySession::restartTick() {
    std::lock_guard guard(m_statusMutex);
    m_progress.TickBytes = 0;
    m_tickStart = Clock::now();
}

void CopySession::addReportLine(const std::string& message) {
    const std::string line = m_report.addReportLine(message);
    if (m_reportLog)
        m_reportLog->appendLine(line);
    m_host.reportLine(message, line);
}

void CopySession::journalRemove(const std::string& source) {
    if (m_journal)
        m_journal->journalRemove(source);
}

void CopySession::failBlock(int error) {
    // The entry stays checked for a later try: counted as failed, not as pending.
    ++m_summary.failed;
    ++m_failedStillChecked;
    m_lastCopyError = error;
    m_fileFailed = true;
    m_stopRequested = true;
}

void CopySession::failEntry(EntryId entry) {
    ++m_summary.failed;
    if (entry != kNoEntry)
        m_host.uncheckEntry(entry);
}

void CopySession::skipEntry(EntryId entry) {
    ++m_summary.skipped;
    if (entry != kNoEntry)
        m_host.uncheckEntry(entry);
}

void CopySession::writeFailed(int error) {
    // The data did not reach the disk (a late full disk, a failing device): the batch stops.
    failBlock(error);
    addReportLine("Error: can't write!");
    if (IsDiskFull(error))
        addReportLine("Write Error! Disk Full!");
}

void CopySession::copyOneFile(const std::string& source, const std::string& target, EntryId entry) {
    FileCopy copy;
    copy.source = source;
    copy.target = target;
    copy.partial = PartialPathOf(target);
    copy.mapPath = DamageMapPathOf(target);
    copy.name = FileNameOf(source);
    copy.entry = entry;
    copy.blockSize = m_blockSize.load();
    copy.checkpointInterval = CheckpointIntervalFor(copy.blockSize);

    const PathInfo sourceInfo = Examine(source);
    if (sourceInfo.folder) {
        addReportLine(source + " is folder or locked, skipping");
        journalRemove(source);
        skipEntry(entry);
        return;
    }
    // Names are compared as the bytes they are (a.txt and A.txt are two files).
    if (source == target) {
        addReportLine("Can't copy file to itself!");
        journalRemove(source);
        failEntry(entry);
        return;
    }

    // Claim the target before looking at it, and keep the claim until it has its final name: a
    // second copier must never delete, rename or write what this one is working on.
    if (m_commits.holdsTarget(target))
        commitCompleted();
    if (copy.lock.tryLock(target) == TargetLock::Result::InUse) {
        addReportLine("File " + target + " is in use by another copy, skipping!");
        skipEntry(entry);
        return;
    }

    // Measured only now, under the claim. The same file under another name (a link, "dir/./file")
    // would be renamed away and deleted by a rewrite: never copy a file onto itself or its partial.
    const PathInfo targetInfo = ExamineName(target);
    const PathInfo partialInfo = ExamineName(copy.partial);
    const auto looked = [](const PathInfo& info, const std::string& path) {
        return info.link ? Examine(path) : info;
    };
    if (sourceInfo.sameFileAs(looked(targetInfo, target)) ||
        sourceInfo.sameFileAs(looked(partialInfo, copy.partial))) {
        addReportLine("Can't copy file to itself!");
        journalRemove(source);
        failEntry(entry);
        return;
    }

    setStatusText(copy.name + "...");
    m_host.yieldTurn();
    if (m_stopRequested) {
        addReportLine("Copying has been interrupted!");
        return;
    }

    const SourceOpenResult opened = copy.files.testOpenSource(source);
    m_fileFailed = false;
    copy.sourceSize = copy.files.sourceSize();
    if (opened != SourceOpenResult::Ok) {
        if (opened == SourceOpenResult::Locked)
            addReportLine("File " + source + " locked!");
        else
            addReportLine("Data read error " + source + ", skipping!");
        failEntry(entry);
        return;
    }

    // Links at either name are never followed.
    for (const auto* link : {&targetInfo, &partialInfo}) {
        if (link->link) {
            addReportLine("Can't write to " + (link == &targetInfo ? target : copy.partial));
            failEntry(entry);
            return;
        }
    }
    const bool targetExisted = targetInfo.state == PathState::PlainFile;
    const PathState existing = targetExisted ? PathState::PlainFile : partialInfo.state;
    if (existing == PathState::NotUsable) {
        addReportLine("Can't write to " + copy.partial);
        failEntry(entry);
        return;
    }

    // The space the copy still needs must be there before anything is written: a copy that cannot
    // fit stops the batch as a full disk does, with nothing changed.
    const auto fits = [&](std::int64_t needed) {
        const std::optional<std::int64_t> free = FreeBytesFor(copy.partial);
        if (needed <= 0 || !free || *free >= needed)
            return true;
        addReportLine("Not enough space for " + target + ": " + std::to_string(needed) + " bytes needed, " +
                      std::to_string(*free) + " bytes free!");
        failBlock(ENOSPC);
        return false;
    };

    std::int64_t startBlock = 0;
    bool createPartial = true;
    if (existing == PathState::PlainFile) {
        // Nothing is renamed or deleted before the decision: whatever ends the program while the
        // question waits leaves every file as it was.
        const std::string& existingPath = targetExisted ? target : copy.partial;
        addReportLine(existingPath + " exists!");

        ConflictQuestion question;
        question.sourcePath = source;
        question.partialPath = existingPath;
        question.sourceSize = copy.sourceSize;
        question.partialSize = SizeOfFile(existingPath);
        question.sourceModified = ModifiedSecondsOf(source);
        question.partialModified = ModifiedSecondsOf(existingPath);
        question.partialIsUnfinished = !targetExisted;
        const DefaultAction defaultAction = m_defaultAction.load();
        const bool automatic = DecidesWithoutAsking(defaultAction, m_applyToAll.load());
        ConflictDecision decision =
            automatic ? AutomaticDecision(defaultAction, m_applyToAll.load()) : ConflictDecision::Skip;
        // A resume appends to what is there: only to a start of this very source. Zero-filled
        // stretches the map names are not differences.
        const std::int64_t resumePoint = question.partialSize / copy.blockSize * copy.blockSize;
        const std::optional<DamageMap> storedMap = ReadDamageMap(copy.mapPath);
        if ((!automatic || decision == ConflictDecision::Resume) &&
            question.sourceSize >= question.partialSize)
            question.resumeRefusal = ResumeRefusal(copy.files.source(), existingPath, resumePoint,
                                                   storedMap.value_or(DamageMap{}));
        if (!automatic) {
            // Everything done so far is on disk before the user is asked.
            commitCompleted();
            if (m_journal)
                m_journal->flush();
            const ConflictAnswer answer = m_host.askConflict(question);
            if (m_stopRequested) {
                addReportLine("Copying has been interrupted!");
                return;
            }
            decision = answer.decision;
            if (answer.applyToAll != ApplyToAllChoice::None)
                m_applyToAll = answer.applyToAll;
        }

        if (decision == ConflictDecision::Skip) {
            setStatusText("Skipping " + copy.name);
            skipEntry(entry);
            return;
        }
        if (decision == ConflictDecision::Resume && !question.resumeRefusal.empty()) {
            addReportLine("Not resuming " + existingPath + ": it differs from " + source + ", skipping!");
            skipEntry(entry);
            return;
        }
        // Rewrite and Resume replace the file in the end: never one the user may not write.
        if (targetExisted ? !CanReplace(target) : IsReadOnly(copy.partial)) {
            addReportLine("Can't write to " + existingPath);
            failEntry(entry);
            return;
        }
        if (decision == ConflictDecision::Rewrite) {
            // An old target keeps its name (and its map) until the new copy replaces it in one step.
            if (partialInfo.state == PathState::PlainFile)
                DeleteFileQuiet(copy.partial);
            copy.mapOnDisk = storedMap.has_value();
            setStatusText("Rewriting " + copy.name);
            if (!fits(copy.sourceSize))
                return;
        } else {
            setStatusText("Appending " + copy.name);
            if (question.sourceSize < question.partialSize) {
                addReportLine("New size, skipping " + source);
                skipEntry(entry);
                return;
            }
            if (!fits(question.sourceSize - question.partialSize))
                return;
            if (targetExisted && !MoveReplacing(target, copy.partial)) {
                addReportLine("Can't write to " + copy.partial);
                failEntry(entry);
                return;
            }
            startBlock = resumePoint / copy.blockSize;
            createPartial = false;
            // The damage found before goes on with the copy; what follows the resume point is
            // written again.
            if (storedMap) {
                copy.carried = *storedMap;
                copy.carried.cutAt(resumePoint);
                copy.mapOnDisk = true;
                copy.mapBytes = copy.carried.damagedBytes();
            }
        }
    } else {
        // A map left without its file describes nothing that is there now.
        ::unlink(copy.mapPath.c_str());
        if (!fits(copy.sourceSize))
            return;
    }

    addReportLine(statusText());
    if (!copy.files.openPartial(copy.partial, createPartial)) {
        addReportLine("Can't create file!");
        copy.files.closeQuietly();
        failEntry(entry);
        return;
    }
    copyBlocks(copy, startBlock);
}

void CopySession::copyBlocks(FileCopy& copy, std::int64_t startBlock) {
    const std::int64_t sourceSize = copy.sourceSize;
    const std::int64_t nBlocks = sourceSize / copy.blockSize;
    const auto rest = static_cast<std::int32_t>(sourceSize - nBlocks * copy.blockSize);

    m_sourceSize = sourceSize;
    m_host.setProgressVisible(true);
    m_progress.UnitBytes = UnitBytesFor(sourceSize);
    m_progress.BytesDone = startBlock * copy.blockSize;
    m_progress.Units = 0;
    m_progress.DamagedAt = -1;
    // No new speed-limit window here: only the tick opens them, or a batch of small files would
    // get a fresh budget with every file and run at full speed.
    // The tick's bytes and clock run on across files: with many small files, what each file moved
    // before the next one started would otherwise be lost to the speed and the time left.
    {
        std::lock_guard guard(m_statusMutex);
        m_fileName = copy.name;
    }

    BlockTransfer transfer(m_io, copy.files.source(), copy.files.partial(), copy.blockSize,
                           m_stopOnReadError.load(), [this](const std::string& m) { addReportLine(m); });
    // The tick says so while the copy works through unreadable blocks; never past this file.
    transfer.setDamagedAt(&m_progress.DamagedAt);
    struct LeaveDamagedArea {
        std::atomic<std::int64_t>& position;
        ~LeaveDamagedArea() { position = -1; }
    } leaveDamagedArea{m_progress.DamagedAt};
    transfer.setGoneCheck([&copy](int error) { return copy.files.sourceGone(error); });
    // Until a block is written, the partial file keeps what it had up to the resume point.
    transfer.setWritePosition(std::min(startBlock * copy.blockSize, copy.files.partialSize()));

    // What is zero-filled so far: the stretches of earlier runs and those of this one.
    const auto damage = [&] {
        DamageMap all = copy.carried;
        for (const ByteRange& r : transfer.damage().ranges())
            all.add(r.offset, r.length);
        return all;
    };
    const auto endEarly = [&](const char* message) {
        transfer.reportZeroedRun();
        m_host.setProgressVisible(false);
        if (message)
            addReportLine(message);
        copy.files.closeCopyFiles(transfer.writePosition());
        // The partial file stays for a resume, and so does the record of its damage.
        if (!transfer.damage().empty())
            saveDamageMap(copy, damage(), transfer.writePosition());
        m_sourceSize = 0;
    };
    // A source that went away stops the batch as a failed write does; one that changed under the
    // copy fails this file only. Either way the partial file and the journal entry stay, and the
    // rest is never made up of zeros.
    const auto moveFailed = [&](bool finalPart) {
        switch (transfer.failure()) {
        case BlockTransfer::Failure::SourceGone:
            failBlock(transfer.lastError());
            endEarly(nullptr);
            addReportLine("File " + copy.source + " is no longer available!");
            break;
        case BlockTransfer::Failure::SourceShrank:
            endEarly(nullptr);
            addReportLine("File " + copy.source + " changed while being copied!");
            failEntry(copy.entry);
            break;
        default:
            failBlock(transfer.lastError());
            endEarly(nullptr);
            if (finalPart && transfer.failure() == BlockTransfer::Failure::WriteError &&
                IsDiskFull(transfer.lastError()))
                addReportLine("Write Error! Disk Full!");
            break;
        }
    };

    // A window that earlier files filled holds this one back too, whatever its size.
    if (m_speed.limited() && m_speed.windowFull() &&
        (m_stopRequested || !m_speed.waitWhileFull(m_stopRequested))) {
        endEarly("Copying has been interrupted!");
        return;
    }

    const std::int64_t interval = copy.checkpointInterval;
    // How many checkpoint intervals one run may cover. On a healthy disk a run of 128 KiB is over
    // in a fraction of a millisecond, and the turn after it costs more than the copy; runs grow
    // while they are quick (up to 8 MiB per in-kernel call) and shrink back to one interval when
    // the medium is slow, so that Stop! is still noticed within a few tens of milliseconds.
    std::int64_t span = 1;
    const std::int64_t maxSpan = std::max<std::int64_t>(1, (8 << 20) / (interval * copy.blockSize));
    std::int64_t w = startBlock;
    while (w < nBlocks) {
        // A run ends at a checkpoint block, at the last whole block, and, with a speed limit, at
        // the block that fills the current window.
        std::int64_t last =
            std::min(((w + interval - 1) / interval) * interval + (span - 1) * interval, nBlocks - 1);
        // A file shorter than one checkpoint interval moves in one run, its checkpoint after it:
        // moving block 0 alone cost a system call and a turn per small file.
        if (w == 0 && nBlocks <= interval)
            last = nBlocks - 1;
        const bool limited = m_speed.limited();
        if (limited)
            last = std::min(last, w + m_speed.blocksLeftInWindow(copy.blockSize) - 1);
        const std::int64_t count = last - w + 1;

        m_lastCopyError = 0;
        const Clock::time_point runStart = Clock::now();
        if (!transfer.moveBlocks(w, count)) {
            moveFailed(false);
            return;
        }
        const auto runTime = Clock::now() - runStart;
        if (runTime < std::chrono::milliseconds(10))
            span = std::min(span * 2, maxSpan);
        else if (runTime > std::chrono::milliseconds(50))
            span = std::max<std::int64_t>(1, span / 2);
        const std::int64_t moved = count * copy.blockSize;
        m_progress.TickBytes += moved;
        m_progress.BytesDone += moved;
        w = last + 1;

        if (limited) {
            m_speed.consume(moved);
            m_host.yieldTurn();
            if (m_stopRequested || !m_speed.waitWhileFull(m_stopRequested)) {
                endEarly("Copying has been interrupted!");
                return;
            }
        }
        if ((last / interval) * interval >= last - count + 1) { // a checkpoint block was in this run
            m_host.refreshTrayTip(copy.source + " - " + std::to_string(m_progress.Units.load() / 3) + " %");
            m_host.yieldTurn();
            if (m_stopRequested) {
                endEarly("Copying has been interrupted!");
                return;
            }
            copy.files.checkpoint(transfer.writePosition());
            // New damage is on record before the copy goes much further, in case it never ends.
            if (!transfer.damage().empty() &&
                copy.carried.damagedBytes() + transfer.damage().damagedBytes() != copy.mapBytes)
                saveDamageMap(copy, damage(), transfer.writePosition());
            commitIfDue();
        }
    }

    m_host.setProgressWidth(kProgressWidth);
    m_progress.BytesDone += rest;
    m_progress.TickBytes += rest;
    m_progress.Units = kProgressWidth;
    m_lastCopyError = 0;
    if (!transfer.moveFinalPart(std::max(w, nBlocks), rest)) {
        moveFailed(true);
        return;
    }
    if (m_speed.limited())
        m_speed.consume(rest); // the last part counts against the limit like every block
    transfer.reportZeroedRun();
    if (copy.files.sourceChanged()) {
        endEarly(nullptr);
        addReportLine("File " + copy.source + " changed while being copied!");
        failEntry(copy.entry);
        return;
    }
    transfer.setWritePosition(sourceSize);
    complete(copy, damage());
}

void CopySession::saveDamageMap(FileCopy& copy, const DamageMap& damage, std::int64_t copiedUpTo) {
    if (!m_writeDamageMaps.load())
        return;
    const int error = WriteDamageMap(copy.mapPath, damage, copy.sourceSize, copiedUpTo);
    if (error != 0) {
        addReportLine("Can't write damage map " + copy.mapPath + ": " + ErrorText(error));
        return;
    }
    copy.mapOnDisk = true;
    copy.mapBytes = damage.damagedBytes();
}

void CopySession::complete(FileCopy& copy, const DamageMap& damage) {
    m_host.setProgressVisible(false);
    m_host.setProgressWidth(0);
    m_progress.Units = 0;
    m_progress.BytesDone = 0;
    m_sourceSize = 0;

    // The partial file is renamed only when it can be: a target the user may not replace keeps the
    // complete copy under the partial name, reported as a failure, with its journal entry.
    const std::int64_t size = copy.sourceSize;

    // The copy carries the source's date and permissions; a file system that keeps neither (some
    // network and FAT mounts) still gets the data. Set after the last write and the read-back (a
    // copy of a write-only source could not be read back after).
    const auto keepTimesAndMode = [&] {
        if (const int error = copy.files.keepSourceTimesAndMode(); error != 0)
            addReportLine("Can't keep the date and permissions of " + copy.target + ": " + ErrorText(error));
    };

    // A target that cannot be replaced shows when the rename is refused (read-only, no right to
    // the folder): "Can't rename", with the complete copy kept under its partial name. Files with
    // a map to write or remove are finished one at a time below; small files to read back are read
    // back in their group, after its one sync.
    const bool verify = m_verifyAfterCopy.load();
    const bool alone = !damage.empty() || copy.mapOnDisk;
    if (size < kGroupCommitBelow && !alone) {
        keepTimesAndMode();
        UniqueFd partial = copy.files.releasePartial(size);
        if (partial) {
            UniqueFd source = verify ? copy.files.releaseSource() : UniqueFd();
            // "File copied!" and the entry's removal come with the commit, once data and name are
            // on the disk; unchecked now, so that the batch moves on to the next entry.
            if (copy.entry != kNoEntry)
                m_host.uncheckEntry(copy.entry);
            m_commits.add({copy.source, copy.partial, copy.target, size, copy.entry, std::move(copy.lock),
                           std::move(partial), copy.files.partialDevice(), std::move(source)});
            commitIfDue();
            return;
        }
    }

    if (verify) {
        if (const int error = copy.files.syncPartial(size); error != 0) {
            copy.files.closeQuietly();
            writeFailed(error);
            return;
        }
        setStatusText("Verifying " + copy.name);
        // Stretches that were zero-filled differ from the source by design (and reading them again
        // would only meet the same bad spots).
        const CompareOutcome check =
            VerifyFromDisk(copy.files.source(), copy.files.partial(), size, damage.ranges());
        if (!check.same()) {
            copy.files.closeQuietly();
            reportVerifyError(check, copy.source, copy.partial);
            failEntry(copy.entry);
            return;
        }
    }

    keepTimesAndMode();
    if (const int error = copy.files.closeCopyFiles(size); error != 0) {
        writeFailed(error);
        return;
    }
    // The map is on the disk before the target gets its name, so the target is never seen without
    // the record of its damage; an old map goes only once the new, undamaged target is in place.
    const bool mapWanted = !damage.empty() && m_writeDamageMaps.load();
    if (mapWanted)
        saveDamageMap(copy, damage, size);
    if (!MoveReplacing(copy.partial, copy.target)) {
        addReportLine("Can't rename " + copy.partial + " to " + copy.target + "!");
        failEntry(copy.entry);
        return;
    }
    SyncFolderOf(copy.target);
    if (!mapWanted && copy.mapOnDisk && !RemoveDamageMap(copy.mapPath))
        addReportLine("Can't remove damage map " + copy.mapPath + ": " + ErrorText(errno));
    if (copy.entry != kNoEntry)
        m_host.removeEntry(copy.entry);
    addReportLine("File copied!");
    ++m_summary.copied;
    if (!damage.empty()) {
        ++m_summary.damagedFiles;
        m_summary.damagedBytes += damage.damagedBytes();
    }
    journalRemove(copy.source);
}

void CopySession::reportVerifyError(const CompareOutcome& check, const std::string& source,
                                    const std::string& partial) {
    switch (check.result) {
    case CompareOutcome::Result::Different:
        addReportLine("Verify error: " + partial + " differs from " + source + " at byte " +
                      std::to_string(check.firstDifference) + "!");
        break;
    case CompareOutcome::Result::SourceError:
        addReportLine("Verify error: can't read " + source + " again: " + ErrorText(check.error));
        break;
    default:
        addReportLine("Verify error: can't read " + partial + " back: " + ErrorText(check.error));
        break;
    }
}

void CopySession::commitIfDue() {
    if (m_commits.due())
        commitCompleted();
}

void CopySession::commitCompleted() {
    std::vector<CommitQueue::Outcome> outcomes = m_commits.commit();
    // Several files done at once are told apart by name; a single one reads as any other copy.
    const bool named = outcomes.size() > 1;
    for (auto& o : outcomes) {
        const CommitQueue::Item& item = o.item;
        if (!o.verify.same()) {
            // Synced but not what the source holds: the partial file and the journal entry stay.
            reportVerifyError(o.verify, item.source, item.partial);
            ++m_summary.failed;
        } else if (o.error == 0) {
            if (item.entry != kNoEntry)
                m_host.removeEntry(item.entry);
            addReportLine(named ? FileNameOf(item.target) + ": File copied!" : std::string("File copied!"));
            ++m_summary.copied;
            journalRemove(item.source);
        } else if (o.renameFailed) {
            addReportLine("Can't rename " + item.partial + " to " + item.target + "!");
            failEntry(item.entry);
        } else {
            writeFailed(o.error);
        }
    }
}

CopySession::TickResult CopySession::progressTick(const std::string& decimalSeparator,
                                                  Clock::time_point now) {
    TickResult result;
    const std::int64_t unitBytes = m_progress.UnitBytes.load();
    if (unitBytes > 0)
        m_progress.Units = m_progress.BytesDone.load() / unitBytes;
    result.units = m_progress.Units.load();
    m_speed.openWindow();

    std::lock_guard guard(m_statusMutex);
    const double elapsed = std::chrono::duration<double>(now - m_tickStart).count();
    const std::int64_t bytes = m_progress.TickBytes.exchange(0);
    m_batchProgress.addMoved(bytes);
    result.damagedAt = m_progress.DamagedAt.load();
    if (result.damagedAt >= 0)
        result.damaged = FormatDamagedArea(m_fileName, result.damagedAt, decimalSeparator);
    if (m_batchProgress.active()) {
        result.batch = m_batchProgress.snapshot(m_progress.BytesDone.load(), now);
        result.overall = FormatBatchProgress(result.batch, decimalSeparator);
    }
    if (elapsed > 0) {
        result.speed = FormatSpeed(bytes, elapsed, decimalSeparator);
        // "[0 KB/s]" never stands alone while the copy works through unreadable blocks.
        result.statusLine =
            result.damaged.empty() ? m_statusText + " [" + result.speed + " KB/s]" : result.damaged;
        if (!result.overall.empty())
            result.statusLine += " - " + result.overall;
    }
    m_tickStart = now;
    return result;
}

} // namespace vxn
