#include "engine/copy/copysession.h"

#include "engine/copy/blocktransfer.h"
#include "engine/copy/copyfiles.h"
#include "engine/copy/damagemap.h"
#include "engine/copy/reportlog.h"
#include "engine/copy/treecopy.h"
#include "engine/copy/verifycopy.h"
#include "engine/io/blockio.h"
#include "engine/io/fileaccess.h"
#include "engine/io/filesystemkind.h"
#include "engine/io/freespace.h"
#include "engine/io/lockedfile.h"
#include "engine/io/namefold.h"
#include "engine/io/paths.h"
#include "engine/io/safename.h"
#include "engine/io/targetlock.h"
#include "engine/queue/copyqueue.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace vxn {
namespace {

// Files below this size (the commit group's byte cap) wait in the commit queue for a shared sync;
// larger ones are synced on their own, where the sync costs little next to the copy. A sync of its
// own for every 1 MiB file cost three times the copy.
constexpr std::int64_t kGroupCommitBelow = 64 << 20;

// How long a damage map may trail the copy: it is rewritten (temporary file, sync, rename, folder
// sync) at most this often while the copy runs, and always when the copy ends. What the map does not
// cover yet counts as untried, so a map that trails costs only a re-read after a crash.
constexpr auto kMapInterval = std::chrono::seconds(3);

std::string ErrorText(int error) {
    return std::strerror(error);
}

// The line for a claim that could not be taken. A missing target folder, or a file in its place,
// reads as before: the file cannot be created there.
std::string ClaimFailure(int error, const std::string& target) {
    if (error == ENOENT)
        return "Can't create file!";
    if (error == ENOTDIR)
        return "Can't write to " + PartialPathOf(target);
    return "Can't claim " + target + " for this copy (" + ErrorText(error) + "), skipping!";
}

// Why the file at `existing` must not be resumed from `resumePoint`: the stretch before it is not
// what the source holds there. Empty when it may (or when it cannot be opened: the open for writing
// that follows reports that).
std::string ResumeRefusal(int source, const std::string& existing, std::int64_t resumePoint,
                          const std::vector<ByteRange>& skip, bool sourceDamaged) {
    if (resumePoint <= 0)
        return {};
    const UniqueFd file(::open(existing.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
    if (!file)
        return {};
    const CompareOutcome outcome = CheckResumePoint(source, file.get(), resumePoint, skip, sourceDamaged);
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

// The line for a partial file that could not be made: a drive that refuses characters of the name
// (FAT, exFAT, NTFS in Windows mode) says which.
std::string CreateFailure(const std::string& partial, const std::string& target, int error) {
    if (!NameRefused(partial, error))
        return "Can't create file!";
    const std::string refused = RefusedCharactersIn(FileNameOf(target));
    if (refused.empty())
        return "Can't create " + target + ": the drive refuses this name";
    return "Can't create " + target + ": the drive refuses the characters " + refused +
           " in names (--safe-names replaces them)";
}

// Why a partial file must not be continued although its bytes may look right: its mark says that
// it was started from a source of another size or date. Empty when it may.
std::string SourceChangeRefusal(const std::optional<CopyMark>& mark, const SourceStamp& now) {
    if (!mark || !mark->source || mark->source->unchangedIn(now))
        return {};
    return "The source has changed since this copy was started (its size or date differs): it cannot be "
           "continued.";
}

// The question about the file met at `existingPath` (the target, or a partial file when not
// `targetExisted`), as the user sees it.
ConflictQuestion QuestionAbout(const std::string& source, std::int64_t sourceSize,
                               const std::string& existingPath, bool targetExisted) {
    ConflictQuestion question;
    question.sourcePath = source;
    question.partialPath = existingPath;
    question.sourceSize = sourceSize;
    question.partialSize = SizeOfFile(existingPath);
    question.sourceModified = ModifiedSecondsOf(source);
    question.partialModified = ModifiedSecondsOf(existingPath);
    question.partialIsUnfinished = !targetExisted;
    return question;
}

// The name a file goes by in status and report lines: its path below `folder` (a tree's), or its
// name alone.
std::string NameBelow(const std::string& path, const std::string& folder) {
    const std::string start = folder.empty() ? std::string() : WithTrailingSlash(folder);
    if (!start.empty() && path.size() > start.size() && path.compare(0, start.size(), start) == 0)
        return path.substr(start.size());
    return FileNameOf(path);
}

// Where a rescue's map first names a stretch that was neither copied nor found bad.
std::int64_t FirstGapOf(const MapFile& map) {
    for (const RescueArea& a : map.areas)
        if (a.status != AreaStatus::Finished && a.status != AreaStatus::BadSector)
            return a.offset;
    return map.areas.empty() ? 0 : map.areas.back().end();
}

// The open source file as a look at its name would describe it.
PathInfo OpenedFileInfo(const SourceStamp& opened) {
    PathInfo info;
    info.state = PathState::PlainFile;
    info.size = opened.size;
    info.device = opened.device;
    info.inode = opened.inode;
    return info;
}

// Whether the name `path`, as `info` saw it, is the file `source`: a link is looked through.
bool LeadsTo(const PathInfo& info, const std::string& path, const PathInfo& source) {
    return source.sameFileAs(info.link ? Examine(path) : info);
}

} // namespace

// The per-file state of one copyOneFile call.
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
    std::uint64_t number = 0;        // this copy, as report lines know it
    bool resuming = false;           // the copy continues an existing partial file
    std::int64_t retriedAt = -1;     // the block whose read failed when the source's share went away
    DamageMap carried;               // zero-filled stretches from earlier runs of this copy (a resume)
    bool mapOnDisk = false;          // a map of ours may exist at mapPath and must follow the copy's outcome
    bool mapInTheWay = false;        // a file that is not a map of ours holds mapPath: never touched
    bool mapFailed = false;          // writing the map failed: not tried again before the copy ends
    std::optional<RescueMap> rescue; // a stopped rescue of this copy, to go on with
    bool rescuing = false;           // a rescue keeps the map: the copy's own map writes stay away
    std::int64_t mapBytes = 0;       // the damaged bytes the map on disk names
    std::int64_t mapCopiedUpTo = 0;
    Clock::time_point mapSavedAt{};
    TargetLock lock; // declared before the files: released only after they are closed
    CopyFiles files;
};

CopySession::CopySession(CopyHost& host, CopyQueue& queue, BlockIo* io)
    : m_host(host), m_queue(queue), m_io(io ? *io : SystemBlockIo()) {}

CopySession::~CopySession() {
    commitCompleted();
}

void CopySession::requestStop() {
    m_stopPending = true;
    m_stopRequested = true;
    m_speed.wake();
    m_pause.wake();
}

void CopySession::pause() {
    if (m_pause.paused())
        return;
    m_batchProgress.pauseClock(Clock::now());
    m_pause.pause();
}

void CopySession::resume() {
    if (!m_pause.paused())
        return;
    m_batchProgress.resumeClock(Clock::now());
    m_pause.resume();
}

bool CopySession::waitOutPause() {
    if (!m_pause.paused())
        return !m_stopRequested;
    // What the copy said so far is on record before it waits, perhaps for hours.
    flushReport();
    const bool goOn = m_pause.waitWhilePaused(m_stopRequested);
    // The time paused is no silence of the source.
    noteData(Clock::now());
    return goOn;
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
    m_lastDataAt = m_tickStart;
}

void CopySession::noteData(Clock::time_point now) {
    std::lock_guard guard(m_statusMutex);
    m_lastDataAt = now;
}

std::string CopySession::statusLineLocked(const TickResult& tick, Clock::time_point now) const {
    // A wait for a share says so alone: no speed. A read that has not come back for a while (a
    // hard NFS mount, a frozen server) says how long; "[0 KB/s]" never stands alone while the copy
    // works through unreadable blocks.
    if (m_progress.Waiting.load())
        return m_statusText;
    const auto silent = std::chrono::duration_cast<std::chrono::seconds>(now - m_lastDataAt);
    if (m_sourceSize.load() > 0 && silent >= kNoDataAfter)
        return "No data from " + m_fileName + " for " + std::to_string(silent.count()) + " s";
    return tick.damaged.empty() ? m_statusText + " [" + tick.speed + " KB/s]" : tick.damaged;
}

void CopySession::flushReport() {
    if (m_reportLog)
        m_reportLog->flush();
}

void CopySession::flushReportIfDue() {
    if (m_reportLog)
        m_reportLog->flushIfDue();
}

void CopySession::addReportLine(const std::string& message) {
    addFileLine(m_currentCopy.load(), message);
}

void CopySession::addFileLine(std::uint64_t copyNumber, const std::string& message) {
    m_lastLineCopy = copyNumber;
    const std::string line = m_report.addReportLine(message);
    if (m_reportLog)
        m_reportLog->appendLine(line);
    m_host.reportLine(message, line);
}

void CopySession::reportCopied(std::uint64_t copyNumber, const std::string& target) {
    // Right after its own file's lines it reads as any copy's end; after another file's line it
    // names its file, so that no reader takes it for that other file's.
    if (m_lastLineCopy.load() == copyNumber)
        addFileLine(copyNumber, "File copied!");
    else
        addFileLine(copyNumber, NameBelow(target, m_targetNamesBelow) + ": File copied!");
}

void CopySession::reportDateLost(const std::string& target) {
    addReportLine("Can't keep the date of " + target + ": its drive gave it another one");
}

void CopySession::journalRemove(const std::string& source) {
    m_queue.forgetCopy(source);
}

void CopySession::failBlock(int error, CopyFailure why) {
    // The entry stays checked for a later try: counted as failed, not as pending.
    endAs(CopyEnd::Failed, why, error);
    ++m_summary.failed;
    ++m_failedStillChecked;
    m_lastCopyError = error;
    m_fileFailed = true;
    m_stopRequested = true;
}

void CopySession::endAs(CopyEnd end, CopyFailure why, int error) {
    m_outcome.end = end;
    m_outcome.why = why;
    m_outcome.error = error;
}

void CopySession::failEntry(EntryId entry, CopyFailure why, int error) {
    ++m_summary.failed;
    m_queue.settle(entry, {CopyEnd::Failed, why, error});
    if (m_currentCopy.load() != 0) // not a commit after the file's copy
        endAs(CopyEnd::Failed, why, error);
}

void CopySession::skipEntry(EntryId entry, CopyFailure why) {
    ++m_summary.skipped;
    m_queue.settle(entry, {CopyEnd::Skipped, why});
    endAs(CopyEnd::Skipped, why, 0);
}

void CopySession::writeFailed(int error) {
    // The data did not reach the disk (a late full disk, a failing device): the batch stops.
    failBlock(error, CopyFailure::WriteError);
    addReportLine("Error: can't write!");
    if (IsDiskFull(error))
        addReportLine("Write Error! Disk Full!");
}

FileOutcome CopySession::copyFolder(const std::string& source, const std::string& target, EntryId entry) {
    m_queue.setCopying(entry, true);
    FileOutcome outcome = TreeCopy(*this, source, target).run();
    // The folder's entry leaves when all of it was copied; its files' lines told what was not.
    if (outcome.end == CopyEnd::Copied)
        m_queue.copied(entry, source);
    else
        m_queue.settle(entry, outcome);
    return outcome;
}

FileOutcome CopySession::copyOneFile(const std::string& source, const std::string& target, EntryId entry) {
    return copyOneFile(source, target, entry, Examine(source));
}

FileOutcome CopySession::copyOneFile(const std::string& source, const std::string& target, EntryId entry,
                                     const PathInfo& sourceInfo) {
    if (sourceInfo.folder)
        return copyFolder(source, target, entry);
    m_outcome = {};
    m_queue.setCopying(entry, true);
    copyFile(source, target, entry);
    m_outcome.bytesDone = m_progress.BytesDone.load();
    if (m_outcome.end != CopyEnd::Copied)
        m_queue.settle(entry, m_outcome);
    return m_outcome;
}

void CopySession::copyFile(const std::string& source, const std::string& target, EntryId entry) {
    FileCopy copy;
    copy.source = source;
    copy.target = target;
    copy.partial = PartialPathOf(target);
    copy.mapPath = DamageMapPathOf(target);
    copy.name = NameBelow(source, m_namesBelow);
    copy.entry = entry;
    copy.blockSize = m_blockSize.load();
    copy.checkpointInterval = CheckpointIntervalFor(copy.blockSize);
    copy.number = ++m_copyNumbers;
    m_currentCopy = copy.number;
    struct EndOfCopy {
        std::atomic<std::uint64_t>& current;
        ~EndOfCopy() { current = 0; }
    } endOfCopy{m_currentCopy};

    // Names are compared as the bytes they are (a.txt and A.txt are two files).
    if (source == target) {
        addReportLine("Can't copy file to itself!");
        journalRemove(source);
        failEntry(entry, CopyFailure::OntoItself);
        return;
    }
    if (!claimTarget(copy))
        return;

    // Measured only now, under the claim. Where neither the target nor a map of that name is there,
    // the partial name is looked at by the create that makes the partial file (and again, as here,
    // when that finds something).
    const PathInfo targetInfo = ExamineName(target);
    const bool partialLooked = !targetInfo.absent() || m_listedMaps.mayExist(copy.mapPath);
    const PathInfo partialInfo = partialLooked ? ExamineName(copy.partial) : PathInfo{};
    copyClaimed(copy, targetInfo, partialInfo, partialLooked);
}

bool CopySession::ontoItself(FileCopy& copy, const PathInfo& target, const PathInfo& partial) {
    const PathInfo source = OpenedFileInfo(copy.files.sourceStamp());
    if (!LeadsTo(target, copy.target, source) && !LeadsTo(partial, copy.partial, source))
        return false;
    addReportLine("Can't copy file to itself!");
    journalRemove(copy.source);
    failEntry(copy.entry, CopyFailure::OntoItself);
    return true;
}

void CopySession::copyClaimed(FileCopy& copy, const PathInfo& targetInfo, const PathInfo& partialInfo,
                              bool partialLooked) {
    setStatusText(copy.name + "...");
    m_host.yieldTurn();
    if (!waitOutPause()) {
        addReportLine("Copying has been interrupted!");
        return;
    }
    if (!openSource(copy))
        return;
    // The file opened is the one compared, before anything is written. The same file under another
    // name (a link, "dir/./file") would be renamed away and deleted by a rewrite: never copy a file
    // onto itself or its partial.
    if (ontoItself(copy, targetInfo, partialInfo))
        return;
    decideAndCopy(copy, targetInfo, partialInfo, partialLooked);
}

void CopySession::decideAndCopy(FileCopy& copy, const PathInfo& targetInfo, const PathInfo& partialInfo,
                                bool partialLooked) {
    std::optional<CopyMark> partialMark;
    if (!checkExistingNames(copy, targetInfo, partialInfo, partialMark))
        return;
    const bool targetExisted = targetInfo.state == PathState::PlainFile;
    const PathState existing = targetExisted ? PathState::PlainFile : partialInfo.state;

    std::int64_t startBlock = 0;
    if (existing == PathState::PlainFile) {
        if (!decideOnExisting(copy, targetExisted, partialMark, startBlock))
            return;
    } else {
        // A map of ours left without its file describes nothing that is there now.
        if (const IoResult removed = copy.mapOnDisk ? RemoveDamageMap(copy.mapPath) : IoResult(); !removed)
            addReportLine("Can't remove damage map " + copy.mapPath + ": " + ErrorText(removed.error()));
        copy.mapOnDisk = false;
        // A partial file taken for absent may be the one a resume needs less room for.
        if (std::int64_t free = 0; !roomFor(copy, copy.sourceSize, &free)) {
            if (!partialLooked && lookAgainAtPartial(copy, targetInfo))
                return;
            noRoom(copy, copy.sourceSize, free);
            return;
        }
    }

    if (partialLooked)
        addReportLine(statusText());
    const IoResult opened =
        copy.files.openPartial(copy.partial, !copy.resuming, startBlock * copy.blockSize, copy.lock.device());
    if (!opened && !partialLooked && lookAgainAtPartial(copy, targetInfo))
        return;
    if (!partialLooked)
        addReportLine(statusText());
    if (!opened) {
        addReportLine(CreateFailure(copy.partial, copy.target, opened.error()));
        copy.files.closeQuietly();
        failEntry(copy.entry, CopyFailure::CantCreate, opened.error());
        return;
    }
    bindTarget(copy);
    copyBlocks(copy, startBlock);
}

bool CopySession::lookAgainAtPartial(FileCopy& copy, const PathInfo& targetInfo) {
    const PathInfo partialInfo = ExamineName(copy.partial);
    if (partialInfo.absent())
        return false;
    if (!ontoItself(copy, PathInfo{}, partialInfo))
        decideAndCopy(copy, targetInfo, partialInfo, true);
    return true;
}

bool CopySession::openSource(FileCopy& copy) {
    SourceOpenResult opened = copy.files.testOpenSource(copy.source);
    m_fileFailed = false;
    // A share that went away between two files is waited for as one that goes away in a file.
    if (opened == SourceOpenResult::Unreadable && shareGone(copy.source, copy.files.openError())) {
        switch (awaitShareBeforeOpening(copy)) {
        case SourceReturn::Back:
            opened = SourceOpenResult::Ok;
            break;
        case SourceReturn::Changed:
            break;
        case SourceReturn::Gone:
            stopForLostSource(copy.files.openError());
            addReportLine("File " + copy.source + " is no longer available!");
            return false;
        case SourceReturn::Stopped:
            addReportLine("Copying has been interrupted!");
            return false;
        }
    }
    copy.sourceSize = copy.files.sourceSize();
    if (opened == SourceOpenResult::Ok) {
        // The device is known from the open: the mount table is read once per device, and once
        // per share for the place of its mount point.
        copy.files.setNetworkSource(m_io.onNetworkFileSystem(copy.files.sourceStamp().device));
        if (copy.files.networkSource()) {
            const std::string path = AbsolutePathOf(copy.source);
            if (std::none_of(m_sharePoints.begin(), m_sharePoints.end(),
                             [&](const std::string& point) { return PathIsUnder(path, point); }))
                m_sharePoints.insert(MountOfPath(path).point);
        }
    }
    if (opened != SourceOpenResult::Ok) {
        if (opened == SourceOpenResult::Locked)
            addReportLine("File " + copy.source + " locked!");
        else
            addReportLine("Data read error " + copy.source + ", skipping!");
        failEntry(copy.entry, CopyFailure::SourceLocked);
        return false;
    }
    return true;
}

bool CopySession::checkExistingNames(FileCopy& copy, const PathInfo& targetInfo, const PathInfo& partialInfo,
                                     std::optional<CopyMark>& partialMark) {
    // Links at either name are never followed.
    for (const auto* link : {&targetInfo, &partialInfo}) {
        if (link->link) {
            addReportLine("Can't write to " + (link == &targetInfo ? copy.target : copy.partial));
            failEntry(copy.entry, CopyFailure::NotWritable);
            return false;
        }
    }
    if (targetInfo.state != PathState::PlainFile && partialInfo.state == PathState::NotUsable) {
        addReportLine("Can't write to " + copy.partial);
        failEntry(copy.entry, CopyFailure::NotWritable);
        return false;
    }
    // A file at the partial name that this program did not make is the user's: the copy never
    // deletes, renames, cuts or appends to it, so it cannot go on.
    if (partialInfo.state == PathState::PlainFile) {
        partialMark = ownMark(copy, copy.partial);
        if (!partialMark) {
            addReportLine("Can't copy to " + copy.target + ": " + copy.partial +
                          " is not an unfinished copy made by this program, skipping!");
            failEntry(copy.entry, CopyFailure::NotOurs);
            return false;
        }
    }
    // Whatever else holds the map's name (a file of the user's, a link, a folder) is left alone.
    // Beside names that are not there, it is looked for only where its folder held one.
    if (targetInfo.absent() && partialInfo.absent() && !m_listedMaps.mayExist(copy.mapPath))
        return true;
    const PathInfo mapInfo = ExamineName(copy.mapPath);
    if (mapInfo.link || mapInfo.folder || mapInfo.state != PathState::Missing) {
        copy.mapInTheWay = mapInfo.state != PathState::PlainFile || !ownMark(copy, copy.mapPath);
        copy.mapOnDisk = !copy.mapInTheWay;
    }
    return true;
}

bool CopySession::claimTarget(FileCopy& copy) {
    // Claim the target before looking at it, and keep the claim until it has its final name: a
    // second copier must never delete, rename or write what this one is working on. A claim that
    // finished small files of this batch still hold (a name they meet at) ends with their commit.
    TargetLock::Result claim = copy.lock.tryLock(copy.target);
    if (claim == TargetLock::Result::InUse && !m_commits.empty()) {
        commitCompleted();
        claim = copy.lock.tryLock(copy.target);
    }
    if (claim == TargetLock::Result::InUse) {
        addReportLine("File " + copy.target + " is in use by another copy, skipping!");
        skipEntry(copy.entry, CopyFailure::InUse);
        return false;
    }
    if (claim == TargetLock::Result::Failed) {
        addReportLine(ClaimFailure(copy.lock.error(), copy.target));
        failEntry(copy.entry, CopyFailure::ClaimFailed, copy.lock.error());
        return false;
    }
    return true;
}

std::optional<CopyMark> CopySession::ownMark(const FileCopy& copy, const std::string& path) {
    CopyMark mark = ReadCopyMark(path);
    if (mark.state == CopyMark::State::Marked)
        return mark;
    // Without a mark (a file system that keeps none, an unfinished copy of an older version) the
    // journal tells: the file is ours when this source's copy was started into this target before
    // this batch began. What this batch recorded does not count: it names every file's target.
    std::lock_guard guard(m_startedMutex);
    const auto started = m_startedTargets.find(copy.source);
    if (started != m_startedTargets.end() && started->second == copy.target)
        return mark;
    return std::nullopt;
}

void CopySession::bindTarget(const FileCopy& copy) {
    // The list shows the binding only now that the copy has a partial file: a copy that ended before
    // it (a file copied onto itself, a locked source) goes wherever the next Copy sends it.
    m_queue.setTarget(copy.entry, copy.target);
}

void CopySession::setStartedTargets(std::unordered_map<std::string, std::string> targets) {
    std::lock_guard guard(m_startedMutex);
    m_startedTargets = std::move(targets);
}

void CopySession::addStartedTarget(const std::string& source, const std::string& target) {
    std::lock_guard guard(m_startedMutex);
    m_startedTargets[source] = target;
}

bool CopySession::startedBefore(const std::string& source) {
    std::lock_guard guard(m_startedMutex);
    return m_startedTargets.count(source) != 0;
}

bool CopySession::roomFor(const FileCopy& copy, std::int64_t needed, std::int64_t* free) {
    if (needed <= 0)
        return true;
    const std::optional<std::int64_t> measured = m_freeSpace.freeBytesFor(copy.partial, needed);
    if (free && measured)
        *free = *measured;
    return !measured || *measured >= needed;
}

bool CopySession::fits(const FileCopy& copy, std::int64_t needed) {
    std::int64_t free = 0;
    if (roomFor(copy, needed, &free))
        return true;
    noRoom(copy, needed, free);
    return false;
}

void CopySession::noRoom(const FileCopy& copy, std::int64_t needed, std::int64_t free) {
    // The space the copy still needs must be there before anything is written: a copy that cannot
    // fit stops the batch as a full disk does, with nothing changed.
    addReportLine("Not enough space for " + copy.target + ": " + std::to_string(needed) + " bytes needed, " +
                  std::to_string(free) + " bytes free!");
    failBlock(ENOSPC, CopyFailure::NoSpace);
}

bool CopySession::decideOnExisting(FileCopy& copy, bool targetExisted,
                                   const std::optional<CopyMark>& partialMark, std::int64_t& startBlock) {
    // Nothing is renamed or deleted before the decision: whatever ends the program while the
    // question waits leaves every file as it was.
    const std::string& existingPath = targetExisted ? copy.target : copy.partial;
    addReportLine(existingPath + " exists!");
    // On a drive that ignores case, the file met may have another name than the target's.
    if (const std::string stored = StoredNameOf(existingPath);
        !stored.empty() && stored != FileNameOf(existingPath))
        addReportLine(FileNameOf(existingPath) + " and " + stored + " are the same name on this drive");

    ConflictQuestion question = QuestionAbout(copy.source, copy.sourceSize, existingPath, targetExisted);
    const DefaultAction defaultAction = m_defaultAction.load();
    const bool automatic = DecidesWithoutAsking(defaultAction, m_applyToAll.load());
    ConflictDecision decision =
        automatic ? AutomaticDecision(defaultAction, m_applyToAll.load()) : ConflictDecision::Skip;
    // A resume appends to what is there: only to a start of this very source. Zero-filled
    // stretches the map names are not differences; what the map has not seen tried yet (a copy
    // killed after its map was last written) is copied again.
    const std::optional<MapFile> storedMap = copy.mapOnDisk ? ReadDamageMap(copy.mapPath) : std::nullopt;
    // A rescue under way wrote out of order: everything its map has not seen copied is left out.
    const bool rescueUnderWay = storedMap && RescueMap::underWay(*storedMap);
    std::int64_t resumePoint = question.partialSize / copy.blockSize * copy.blockSize;
    if (storedMap && !rescueUnderWay)
        resumePoint = std::min(resumePoint, storedMap->triedUpTo() / copy.blockSize * copy.blockSize);
    // Should the rescue not go on (read errors now stop the copy, no maps, a share), the copy goes
    // on in order from its first stretch that was neither copied nor found bad.
    if (rescueUnderWay)
        resumePoint = std::min(resumePoint, FirstGapOf(*storedMap) / copy.blockSize * copy.blockSize);
    std::vector<ByteRange> skip = storedMap ? storedMap->damaged.ranges() : std::vector<ByteRange>{};
    if (rescueUnderWay) {
        DamageMap notCopied = storedMap->damaged;
        for (const ByteRange& r : storedMap->untried.ranges())
            notCopied.add(r.offset, r.length);
        skip = notCopied.ranges();
    }
    if ((!automatic || decision == ConflictDecision::Resume) && question.sourceSize >= question.partialSize) {
        question.resumeRefusal = SourceChangeRefusal(partialMark, copy.files.sourceStamp());
        if (question.resumeRefusal.empty())
            question.resumeRefusal =
                ResumeRefusal(copy.files.source(), existingPath, resumePoint, skip, storedMap.has_value());
    }
    if (!automatic && !askUser(question, decision))
        return false;

    if (decision == ConflictDecision::Skip) {
        setStatusText("Skipping " + copy.name);
        skipEntry(copy.entry, CopyFailure::Answered);
        return false;
    }
    // A finished file of the same size as a start would be called a copy after a look at its last
    // MiB alone: a whole target is compared whole before anything is appended to it.
    if (decision == ConflictDecision::Resume && question.resumeRefusal.empty() && targetExisted &&
        !wholeFileMatches(copy, existingPath, resumePoint, skip))
        return false;
    if (decision == ConflictDecision::Resume && !question.resumeRefusal.empty()) {
        addReportLine("Not resuming " + existingPath + ": it differs from " + copy.source + ", skipping!");
        skipEntry(copy.entry, CopyFailure::ResumeRefused);
        return false;
    }
    // Rewrite and Resume replace the file in the end: never one the user may not write.
    if (targetExisted ? !CanReplace(copy.target) : IsReadOnly(copy.partial)) {
        addReportLine("Can't write to " + existingPath);
        failEntry(copy.entry, CopyFailure::NotWritable);
        return false;
    }
    if (decision == ConflictDecision::Rewrite)
        return prepareRewrite(copy);
    return prepareResume(copy, targetExisted, question, resumePoint, storedMap, startBlock);
}

bool CopySession::askUser(const ConflictQuestion& question, ConflictDecision& decision) {
    // Everything done so far is on disk before the user is asked.
    commitCompleted();
    m_queue.saveJournal();
    flushReport();
    const ConflictAnswer answer = m_host.askConflict(question);
    if (m_stopRequested) {
        addReportLine("Copying has been interrupted!");
        return false;
    }
    decision = answer.decision;
    if (answer.applyToAll != ApplyToAllChoice::None)
        m_applyToAll = answer.applyToAll;
    return true;
}

bool CopySession::prepareRewrite(FileCopy& copy) {
    // An old target keeps its name (and its map) until the new copy replaces it in one step. A
    // partial file here is ours: one that is not stopped the copy before.
    if (ExamineName(copy.partial).state == PathState::PlainFile)
        DeleteFileQuiet(copy.partial);
    setStatusText("Rewriting " + copy.name);
    return fits(copy, copy.sourceSize);
}

bool CopySession::prepareResume(FileCopy& copy, bool targetExisted, const ConflictQuestion& question,
                                std::int64_t resumePoint, const std::optional<MapFile>& storedMap,
                                std::int64_t& startBlock) {
    setStatusText("Appending " + copy.name);
    if (question.sourceSize < question.partialSize) {
        addReportLine("New size, skipping " + copy.source);
        skipEntry(copy.entry, CopyFailure::ResumeRefused);
        return false;
    }
    if (!fits(copy, question.sourceSize - question.partialSize))
        return false;
    // Marked before it takes the partial name, so that it is never there without the mark.
    // Without user attributes there the journal tells that the file is this program's.
    if (targetExisted)
        (void)MarkFileAsCopy(copy.target, copy.files.sourceStamp());
    if (targetExisted && !MoveReplacing(copy.target, copy.partial)) {
        (void)RemoveCopyMark(copy.target);
        addReportLine("Can't write to " + copy.partial);
        failEntry(copy.entry, CopyFailure::NotWritable);
        return false;
    }
    startBlock = resumePoint / copy.blockSize;
    copy.resuming = true;
    // A rescue under way goes on in its phase, where its map says.
    if (storedMap && RescueMap::underWay(*storedMap))
        copy.rescue = RescueMap::from(*storedMap, question.sourceSize);
    // The damage found before goes on with the copy; what follows the resume point is written again.
    if (storedMap) {
        copy.carried = storedMap->damaged;
        copy.carried.cutAt(resumePoint);
        copy.mapBytes = copy.carried.damagedBytes();
        copy.mapCopiedUpTo = resumePoint;
    }
    return true;
}

bool CopySession::wholeFileMatches(FileCopy& copy, const std::string& existingPath, std::int64_t length,
                                   const std::vector<ByteRange>& skip) {
    const UniqueFd file(
        ::open(existingPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
    setStatusText("Comparing " + copy.name);
    // In steps, so that Stop! is heard during the comparison of a large file.
    constexpr std::int64_t kStep = 64 << 20;
    CompareOutcome outcome;
    for (std::int64_t at = 0; file && at < length && outcome.same(); at += kStep) {
        m_host.yieldTurn();
        if (m_stopRequested) {
            addReportLine("Copying has been interrupted!");
            return false;
        }
        outcome = CompareStretch(copy.files.source(), file.get(), at, std::min(kStep, length - at), skip);
    }
    if (file && outcome.same())
        return true;
    addReportLine("Not resuming " + existingPath + ": it differs from " + copy.source + ", skipping!");
    skipEntry(copy.entry, CopyFailure::ResumeRefused);
    return false;
}

// The state of one copyBlocks call, which its steps share.
struct CopySession::BlockCopy {
    BlockCopy(FileCopy& file, std::int64_t startBlock, BlockIo& io, bool stopOnReadError,
              BlockTransfer::Report report)
        : copy(file), transfer(io, file.files.source(), file.files.partial(), file.blockSize, stopOnReadError,
                               std::move(report)),
          nBlocks(file.sourceSize / file.blockSize),
          rest(static_cast<std::int32_t>(file.sourceSize - nBlocks * file.blockSize)), w(startBlock) {}

    /// What is zero-filled so far: the stretches of earlier runs and those of this one.
    DamageMap damage() const {
        DamageMap all = copy.carried;
        for (const ByteRange& r : transfer.damage().ranges())
            all.add(r.offset, r.length);
        return all;
    }

    FileCopy& copy;
    BlockTransfer transfer;
    const std::int64_t nBlocks;    // whole blocks
    const std::int32_t rest;       // the bytes after the last whole block
    std::int64_t w;                // the next block to move
    std::int64_t lastRunStart = 0; // the first byte of the last run that moved
    bool steppedBack = false;      // recoverSource went back to before where the copy was
    std::int64_t interval = 1;     // blocks between checkpoints
    std::int64_t maxSpan = 1;      // checkpoint intervals one run may cover at most
    std::int64_t span = 1;         // and those the next run covers
};

void CopySession::copyBlocks(FileCopy& copy, std::int64_t startBlock) {
    startFileProgress(copy, startBlock);

    BlockCopy blocks(copy, startBlock, m_io, m_stopOnReadError.load(),
                     [this](const std::string& m) { addReportLine(m); });
    // The tick says so while the copy works through unreadable blocks; never past this file.
    blocks.transfer.setDamagedAt(&m_progress.DamagedAt);
    struct LeaveDamagedArea {
        std::atomic<std::int64_t>& position;
        ~LeaveDamagedArea() { position = -1; }
    } leaveDamagedArea{m_progress.DamagedAt};
    watchTransfer(blocks);

    // A window that earlier files filled holds this one back too, whatever its size.
    if (m_speed.limited() && m_speed.windowFull() &&
        (m_stopRequested || !m_speed.waitWhileFull(m_stopRequested))) {
        endEarly(blocks, "Copying has been interrupted!");
        return;
    }

    blocks.transfer.setRescue(rescues(copy));
    if (copy.rescue && rescues(copy)) {
        rescueRest(blocks, std::exchange(copy.rescue, std::nullopt));
        return;
    }

    blocks.interval = copy.checkpointInterval;
    // How many checkpoint intervals one run may cover. On a healthy disk a run of 128 KiB is over
    // in a fraction of a millisecond, and the turn after it costs more than the copy; runs grow
    // while they are quick (up to 8 MiB per in-kernel call) and shrink back to one interval when
    // the medium is slow, so that Stop! is still noticed within a few tens of milliseconds.
    // A file starts with the run size the last one reached, up to 2 MiB: many small files then move
    // in a run or two each, while a first run on a slower source is still over soon.
    blocks.maxSpan = std::max<std::int64_t>(1, (8 << 20) / (blocks.interval * copy.blockSize));
    blocks.span = std::clamp<std::int64_t>(
        m_runSpan, 1, std::max<std::int64_t>(1, (2 << 20) / (blocks.interval * copy.blockSize)));
    struct KeepSpan {
        std::int64_t& kept;
        const std::int64_t& span;
        ~KeepSpan() { kept = span; }
    } keepSpan{m_runSpan, blocks.span};
    for (;;) {
        if (!moveWholeBlocks(blocks))
            return;
        const LastPart last = moveLastPart(blocks);
        if (last == LastPart::Ended)
            return;
        if (last == LastPart::Moved)
            break;
    }
    blocks.transfer.setWritePosition(copy.sourceSize);
    complete(copy, blocks.damage());
}

void CopySession::startFileProgress(const FileCopy& copy, std::int64_t startBlock) {
    m_sourceSize = copy.sourceSize;
    m_host.fileStarted();
    m_progress.BytesDone = startBlock * copy.blockSize;
    m_progress.DamagedAt = -1;
    // No new speed-limit window here: only the tick opens them, or a batch of small files would
    // get a fresh budget with every file and run at full speed.
    // The tick's bytes and clock run on across files: with many small files, what each file moved
    // before the next one started would otherwise be lost to the speed and the time left.
    std::lock_guard guard(m_statusMutex);
    m_fileName = copy.name;
    m_lastDataAt = Clock::now();
}

void CopySession::watchTransfer(BlockCopy& blocks) {
    FileCopy& copy = blocks.copy;
    BlockTransfer& transfer = blocks.transfer;
    transfer.setReadCheck([&copy, &transfer](int error) {
        using Trouble = BlockTransfer::ReadTrouble;
        if (copy.files.networkSource()) {
            // The same block failing again right after its share answered is a bad spot on the
            // remote disk; anything else on a share is a connection that is waited for.
            return error != 0 && transfer.failedAt() == copy.retriedAt ? Trouble::BadSpot
                                                                       : Trouble::Unreachable;
        }
        return error != 0 && copy.files.sourceGone(error) ? Trouble::Gone : Trouble::BadSpot;
    });
    // Until a block is written, the partial file keeps what it had up to the resume point.
    transfer.setWritePosition(std::min(blocks.w * copy.blockSize, copy.files.partialSize()));
    blocks.lastRunStart = transfer.writePosition();
    // The first zero-filled block is on record in a map before it is written, so that a copy killed
    // after it never leaves zeros that a resume would take for data. Later damage is covered by the
    // map's copied point, which never runs ahead of what the map names.
    transfer.setBeforeZeros([this, &blocks](std::int64_t offset) {
        if (!blocks.copy.mapOnDisk && !blocks.copy.mapFailed)
            saveDamageMap(blocks.copy, blocks.damage(), offset);
    });
}

bool CopySession::moveWholeBlocks(BlockCopy& blocks) {
    FileCopy& copy = blocks.copy;
    BlockTransfer& transfer = blocks.transfer;
    const std::int64_t interval = blocks.interval;
    const std::int64_t nBlocks = blocks.nBlocks;
    while (blocks.w < nBlocks) {
        const std::int64_t w = blocks.w;
        // A run ends at a checkpoint block, at the last whole block, and, with a speed limit, at
        // the block that fills the current window.
        std::int64_t last =
            std::min(((w + interval - 1) / interval) * interval + (blocks.span - 1) * interval, nBlocks - 1);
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
            if (transfer.failure() == BlockTransfer::Failure::Damaged) {
                rescueRest(blocks, std::nullopt);
                return false;
            }
            if (transfer.failure() == BlockTransfer::Failure::SourceUnreachable && recoverSource(blocks))
                continue; // the run again, from the same block or from where the copy stepped back
            if (transfer.failure() != BlockTransfer::Failure::SourceUnreachable)
                moveFailed(blocks, false);
            return false;
        }
        blocks.lastRunStart = w * copy.blockSize;
        const auto runTime = Clock::now() - runStart;
        if (runTime < std::chrono::milliseconds(10))
            blocks.span = std::min(blocks.span * 2, blocks.maxSpan);
        else if (runTime > std::chrono::milliseconds(50))
            blocks.span = std::max<std::int64_t>(1, blocks.span / 2);
        const std::int64_t moved = count * copy.blockSize;
        m_progress.TickBytes += moved;
        m_progress.BytesDone += moved;
        blocks.w = last + 1;

        if (limited && !spendWindow(blocks, moved))
            return false;
        // A checkpoint block was in this run.
        if ((last / interval) * interval >= last - count + 1 && !passCheckpoint(blocks))
            return false;
    }
    return true;
}

bool CopySession::spendWindow(BlockCopy& blocks, std::int64_t moved) {
    m_speed.consume(moved);
    flushReportIfDue();
    m_host.yieldTurn();
    if (!waitOutPause() || !m_speed.waitWhileFull(m_stopRequested)) {
        endEarly(blocks, "Copying has been interrupted!");
        return false;
    }
    return true;
}

bool CopySession::passCheckpoint(BlockCopy& blocks) {
    FileCopy& copy = blocks.copy;
    BlockTransfer& transfer = blocks.transfer;
    m_queue.reportProgress(copy.entry, m_progress.BytesDone.load(), copy.sourceSize);
    m_host.yieldTurn();
    if (m_stopRequested) {
        endEarly(blocks, "Copying has been interrupted!");
        return false;
    }
    copy.files.checkpoint(transfer.writePosition());
    // A map follows the copy every few seconds: its copied point and any new damage.
    if (copy.mapOnDisk && !copy.mapFailed && Clock::now() - copy.mapSavedAt >= kMapInterval &&
        (copy.mapCopiedUpTo != transfer.writePosition() ||
         copy.carried.damagedBytes() + transfer.damage().damagedBytes() != copy.mapBytes))
        saveDamageMap(copy, blocks.damage(), transfer.writePosition());
    commitIfDue();
    // A pause waits after the checkpoint: a kill during a long pause resumes from here.
    if (!waitOutPause()) {
        endEarly(blocks, "Copying has been interrupted!");
        return false;
    }
    return true;
}

CopySession::LastPart CopySession::moveLastPart(BlockCopy& blocks) {
    BlockTransfer& transfer = blocks.transfer;
    m_host.fileRead();
    m_progress.BytesDone += blocks.rest;
    m_progress.TickBytes += blocks.rest;
    m_lastCopyError = 0;
    blocks.steppedBack = false;
    while (!transfer.moveFinalPart(std::max(blocks.w, blocks.nBlocks), blocks.rest)) {
        if (transfer.failure() == BlockTransfer::Failure::Damaged) {
            rescueRest(blocks, std::nullopt);
            return LastPart::Ended;
        }
        if (transfer.failure() == BlockTransfer::Failure::SourceUnreachable && recoverSource(blocks)) {
            if (blocks.steppedBack)
                break;
            continue;
        }
        if (transfer.failure() != BlockTransfer::Failure::SourceUnreachable)
            moveFailed(blocks, true);
        return LastPart::Ended;
    }
    if (blocks.steppedBack)
        return LastPart::SteppedBack;
    if (m_speed.limited())
        m_speed.consume(blocks.rest); // the last part counts against the limit like every block
    transfer.reportZeroedRun();
    CopyFiles::SourceState state = blocks.copy.files.checkSource();
    while (state == CopyFiles::SourceState::Unreachable) {
        if (!recoverSource(blocks))
            return LastPart::Ended;
        if (blocks.steppedBack)
            return LastPart::SteppedBack;
        state = blocks.copy.files.checkSource();
    }
    if (state == CopyFiles::SourceState::Changed) {
        endChanged(blocks);
        return LastPart::Ended;
    }
    return LastPart::Moved;
}

bool CopySession::rescues(const FileCopy& copy) const {
    return !m_stopOnReadError.load() && !copy.files.networkSource() && m_writeDamageMaps.load() &&
           !copy.mapInTheWay && !copy.mapFailed;
}

bool CopySession::saveRescueMap(FileCopy& copy, const RescueMap& map) {
    if (copy.mapFailed)
        return false;
    // What the map calls copied is on the disk before the map says so: a copy killed at any moment
    // is resumed from a map that claims nothing the disk does not hold.
    const SourceStamp stamp = copy.files.sourceStamp();
    IoResult saved = copy.files.syncData();
    if (saved)
        saved = WriteMapfile(copy.mapPath, map.format(copy.source), &stamp, 0600);
    if (!saved) {
        addReportLine("Can't write damage map " + copy.mapPath + ": " + ErrorText(saved.error()));
        copy.mapFailed = true;
        return false;
    }
    copy.mapOnDisk = true;
    copy.mapSavedAt = Clock::now();
    const std::int64_t open = map.bytesWith(AreaStatus::Untried) + map.bytesWith(AreaStatus::NonTrimmed) +
                              map.bytesWith(AreaStatus::NonScraped);
    m_progress.BytesDone = map.size() - open;
    return true;
}

void CopySession::rescueRest(BlockCopy& blocks, std::optional<RescueMap> resumed) {
    FileCopy& copy = blocks.copy;
    BlockTransfer& transfer = blocks.transfer;
    transfer.reportZeroedRun();
    RescueMap map = resumed ? std::move(*resumed) : RescueMap(copy.sourceSize);
    if (!resumed) {
        // Everything before the failed read is copied, but for what earlier runs zero-filled; the
        // failed stretch is left for trimming, and the rescue goes on one skip past it.
        const std::int64_t from = transfer.writePosition();
        const std::int64_t failedEnd =
            std::min(copy.sourceSize, from + std::max<std::int64_t>(transfer.failedLength(), 1));
        map.mark(0, from, AreaStatus::Finished);
        const DamageMap earlier = blocks.damage(); // kept alive for the loop: damage() makes a copy
        for (const ByteRange& r : earlier.ranges())
            map.mark(r.offset, r.length, AreaStatus::BadSector);
        map.mark(from, failedEnd - from, AreaStatus::NonTrimmed);
        map.position = std::min(copy.sourceSize, failedEnd + RescueSettings{}.minSkip);
        addReportLine("Read error in " + copy.source + " between positions " + std::to_string(from + 1) +
                      " and " + std::to_string(failedEnd) + ": copying around the damaged area first");
    }
    copy.rescuing = true;
    // From here on the copy is written out of order: nothing may cut it back to a write position.
    transfer.setWritePosition(copy.sourceSize);
    m_progress.DamagedAt = -1;
    m_progress.Rescuing = true;
    struct LeaveRescue {
        std::atomic<bool>& rescuing;
        ~LeaveRescue() { rescuing = false; }
    } leaveRescue{m_progress.Rescuing};

    RescueSettings settings;
    settings.sectorSize = copy.blockSize;
    settings.retryPasses = m_retryPasses.load();
    settings.slowRead = std::chrono::milliseconds(m_slowReadMs.load());
    RescuePass::Hooks hooks;
    hooks.keepGoing = [this, &copy] {
        // Every read that came back, failed or not, shows that the source answers.
        noteData(Clock::now());
        m_host.yieldTurn();
        if (!waitOutPause())
            return false;
        // The speed limit holds for the rescue too, between its reads.
        if (m_speed.limited() && !m_stopRequested && !m_speed.waitWhileFull(m_stopRequested))
            return false;
        return !m_stopRequested && !copy.mapFailed;
    };
    hooks.copied = [this](std::int64_t bytes) {
        m_progress.TickBytes += bytes;
        m_progress.BytesDone += bytes;
        if (m_speed.limited())
            m_speed.consume(bytes);
    };
    hooks.checkpoint = [this, &copy](const RescueMap& m) { saveRescueMap(copy, m); };
    hooks.step = [this, &copy](RescuePhase phase, std::size_t step, std::size_t steps) {
        setStatusText(RescueStatusText(copy.name, phase, step, steps));
    };
    hooks.lost = [&copy](int error) { return copy.files.sourceGone(error); };
    setStatusText(RescueStatusText(copy.name, RescuePhase::Copying, 0, 0));
    RescuePass pass(m_io, copy.files.source(), copy.files.partial(), map, settings, std::move(hooks));
    const RescuePass::End end = pass.run();
    for (const std::string& line : RescueRecoveredLines(pass))
        addReportLine(line);

    switch (end) {
    case RescuePass::End::Done: {
        DamageMap damage;
        for (const RescueArea& a : map.areas()) {
            if (a.status != AreaStatus::BadSector)
                continue;
            damage.add(a.offset, a.length);
            addReportLine("Unreadable data in " + std::to_string(a.length) + " bytes at position " +
                          std::to_string(a.offset + 1) + ", written as zeros");
        }
        // The finished copy's map is the usual one, written (or removed) as the copy completes.
        copy.rescuing = false;
        if (copy.files.checkSource() != CopyFiles::SourceState::Same) {
            endChanged(blocks);
            return;
        }
        complete(copy, damage);
        return;
    }
    case RescuePass::End::Stopped:
        endEarly(blocks, copy.mapFailed ? nullptr : "Copying has been interrupted!");
        if (copy.mapFailed)
            failEntry(copy.entry, CopyFailure::ReadError);
        return;
    case RescuePass::End::WriteFailed:
        addReportLine("Error: can't write!");
        failBlock(pass.error(), CopyFailure::ReadError);
        endEarly(blocks, nullptr);
        if (IsDiskFull(pass.error()))
            addReportLine("Write Error! Disk Full!");
        return;
    case RescuePass::End::SourceLost:
        endLost(blocks, pass.error());
        return;
    case RescuePass::End::SourceShrank:
        endChanged(blocks);
        return;
    }
}

// A share that stopped answering is waited for; back with the same file, the copy goes on where it
// was (true), else the file ends as its source went away, changed, or Stop! came. What the last run
// read just before a connection dropped is not trusted: a FUSE share can hand back zeros for the
// pages a dying connection left short. When the share is back, the copy steps back to the first
// byte of that run that differs from the source.
bool CopySession::recoverSource(BlockCopy& blocks) {
    FileCopy& copy = blocks.copy;
    BlockTransfer& transfer = blocks.transfer;
    copy.retriedAt = transfer.failedAt();
    std::vector<ByteRange> skip = blocks.damage().ranges();
    std::int64_t resumeAt = transfer.writePosition();
    switch (awaitSource(copy, resumeAt, std::min(blocks.lastRunStart, resumeAt), skip)) {
    case SourceReturn::Back:
        transfer.setSource(copy.files.source());
        if (resumeAt < transfer.writePosition()) {
            transfer.setWritePosition(resumeAt);
            copy.files.cutBack(resumeAt);
            m_progress.BytesDone = resumeAt;
            blocks.w = resumeAt / copy.blockSize;
            blocks.lastRunStart = resumeAt;
            blocks.steppedBack = true;
        }
        return true;
    case SourceReturn::Changed:
        endChanged(blocks);
        return false;
    case SourceReturn::Gone:
        endLost(blocks, transfer.lastError() != 0 ? transfer.lastError() : ENOTCONN);
        return false;
    case SourceReturn::Stopped:
        break;
    }
    endEarly(blocks, "Copying has been interrupted!");
    return false;
}

void CopySession::moveFailed(BlockCopy& blocks, bool finalPart) {
    BlockTransfer& transfer = blocks.transfer;
    switch (transfer.failure()) {
    case BlockTransfer::Failure::SourceGone:
        endLost(blocks, transfer.lastError());
        break;
    case BlockTransfer::Failure::SourceShrank:
        endChanged(blocks);
        break;
    default:
        failBlock(transfer.lastError(), CopyFailure::ReadError);
        endEarly(blocks, nullptr);
        if (finalPart && transfer.failure() == BlockTransfer::Failure::WriteError &&
            IsDiskFull(transfer.lastError()))
            addReportLine("Write Error! Disk Full!");
        break;
    }
}

void CopySession::endEarly(BlockCopy& blocks, const char* message) {
    FileCopy& copy = blocks.copy;
    BlockTransfer& transfer = blocks.transfer;
    transfer.reportZeroedRun();
    m_host.fileEnded();
    if (message)
        addReportLine(message);
    if (const IoResult closed = copy.files.closeCopyFiles(transfer.writePosition()); !closed)
        reportUnsynced(copy, closed.error());
    // The partial file stays for a resume, and so does the record of its damage, up to what is
    // on the disk.
    if (!transfer.damage().empty() || copy.mapOnDisk)
        saveDamageMap(copy, blocks.damage(), copy.files.durableUpTo());
    m_sourceSize = 0;
}

// A source that went away stops the batch as a failed write does; one that changed under the copy
// fails this file only. Either way the partial file and the journal entry stay, and the rest is
// never made up of zeros.
void CopySession::endChanged(BlockCopy& blocks) {
    endEarly(blocks, nullptr);
    addReportLine("File " + blocks.copy.source + " changed while being copied!");
    failEntry(blocks.copy.entry, CopyFailure::SourceChanged);
}

void CopySession::endLost(BlockCopy& blocks, int error) {
    stopForLostSource(error);
    endEarly(blocks, nullptr);
    addReportLine("File " + blocks.copy.source + " is no longer available!");
}

CopySession::SourceReturn
CopySession::waitForShare(const FileCopy& copy, const std::function<std::optional<SourceReturn>()>& poll) {
    const int limit = m_waitForSource.load();
    if (limit <= 0)
        return SourceReturn::Gone;
    // The report names the whole path; the status line, narrow as it is, the file.
    addReportLine("Waiting for " + copy.source + " to come back... (Stop! to give up)");
    setStatusText("Waiting for " + copy.name + " to come back... (Stop! to give up)");
    flushReport();
    m_host.sourceWaiting(copy.name);
    m_progress.Waiting = true;
    m_batchProgress.pauseClock(Clock::now());
    struct EndWait {
        CopySession& session;
        ~EndWait() {
            session.m_progress.Waiting = false;
            session.m_batchProgress.resumeClock(Clock::now());
            session.noteData(Clock::now());
        }
    } endWait{*this};
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limit);
    // The path is asked quarter of a second after the loss, then every second at most: asking costs
    // one stat, and a share that is back should see the copy move within a second or two.
    auto pause = std::chrono::milliseconds(250);
    for (;;) {
        if (!pauseUnlessStopped(std::min<Clock::duration>(pause, deadline - Clock::now())))
            return SourceReturn::Stopped;
        if (const std::optional<SourceReturn> ended = poll())
            return *ended;
        if (Clock::now() >= deadline) {
            addReportLine(copy.source + " did not come back within " + std::to_string(limit) + " s");
            return SourceReturn::Gone;
        }
        pause = std::min(pause * 2, std::chrono::milliseconds(1000));
    }
}

CopySession::SourceReturn CopySession::awaitSource(FileCopy& copy, std::int64_t& resumeAt,
                                                   std::int64_t lastRunStart,
                                                   const std::vector<ByteRange>& skip) {
    std::optional<Clock::time_point> differentSince;
    return waitForShare(copy, [&]() -> std::optional<SourceReturn> {
        switch (copy.files.reopenSource()) {
        case CopyFiles::Reopened::Back:
            break;
        case CopyFiles::Reopened::Changed:
            return SourceReturn::Changed;
        case CopyFiles::Reopened::Unreachable:
            return std::nullopt;
        }
        // What was copied before the last run must still be what the source holds there; the last
        // run itself may hold what a dying connection made up, and is copied again from its first
        // byte that differs.
        const std::int64_t from = std::max<std::int64_t>(0, lastRunStart - kResumeCheckBytes);
        const CompareOutcome check =
            CompareStretch(copy.files.source(), copy.files.partial(), from, resumeAt - from, skip);
        const bool lastRunOnly =
            check.result == CompareOutcome::Result::Different && check.firstDifference >= lastRunStart;
        if (check.same() || lastRunOnly) {
            if (lastRunOnly) {
                addReportLine("What was read from " + copy.source + " from byte " +
                              std::to_string(check.firstDifference + 1) +
                              " on as it went away is not what it holds: copied again");
                resumeAt = check.firstDifference / copy.blockSize * copy.blockSize;
            }
            addReportLine(copy.source + " is back: going on at byte " + std::to_string(resumeAt + 1));
            setStatusText(copy.name + "...");
            return SourceReturn::Back;
        }
        // A share that is only half back gives short reads for a while: a difference before the
        // last run counts once it lasts.
        if (check.result != CompareOutcome::Result::Different)
            return std::nullopt;
        if (!differentSince)
            differentSince = Clock::now();
        else if (Clock::now() - *differentSince >= std::chrono::seconds(5))
            return SourceReturn::Changed;
        return std::nullopt;
    });
}

bool CopySession::shareGone(const std::string& source, int error) const {
    const std::string path = AbsolutePathOf(source);
    switch (error) {
    case ENOENT:
    case ENOTDIR: {
        // A share this batch read from whose mount went away with its connection (sshfs does):
        // its files are missing, not gone.
        const PathMount now = MountOfPath(path);
        return std::any_of(m_sharePoints.begin(), m_sharePoints.end(), [&](const std::string& point) {
            return PathIsUnder(path, point) && now.point != point;
        });
    }
    case ENOTCONN:
    case ESTALE:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ECONNRESET:
    case ECONNABORTED:
    case EIO:
        return IsNetworkMountType(MountOfPath(path).type);
    default:
        return false;
    }
}

CopySession::SourceReturn CopySession::awaitShareBeforeOpening(FileCopy& copy) {
    return waitForShare(copy, [&]() -> std::optional<SourceReturn> {
        if (copy.files.testOpenSource(copy.source) == SourceOpenResult::Ok) {
            addReportLine(copy.source + " is back");
            setStatusText(copy.name + "...");
            return SourceReturn::Back;
        }
        if (shareGone(copy.source, copy.files.openError()))
            return std::nullopt;
        return SourceReturn::Changed; // the share answers; the file itself cannot be opened
    });
}

bool CopySession::pauseUnlessStopped(Clock::duration length) {
    flushReport();
    const Clock::time_point until = Clock::now() + length;
    while (Clock::now() < until) {
        m_host.yieldTurn();
        if (m_stopRequested)
            return false;
        std::this_thread::sleep_for(
            std::min<Clock::duration>(until - Clock::now(), std::chrono::milliseconds(50)));
    }
    m_host.yieldTurn();
    return !m_stopRequested;
}

void CopySession::stopForLostSource(int error) {
    // Its partial file and journal entry stay, the entry checked: the file is still pending.
    endAs(CopyEnd::Failed, CopyFailure::SourceGone, error);
    m_lastCopyError = error;
    m_fileFailed = true;
    m_stopRequested = true;
}

void CopySession::saveDamageMap(FileCopy& copy, const DamageMap& damage, std::int64_t copiedUpTo) {
    if (!m_writeDamageMaps.load() || copy.rescuing)
        return;
    if (copy.mapInTheWay) {
        if (!copy.mapFailed)
            addReportLine("Can't write damage map " + copy.mapPath +
                          ": a file of that name that this program did not make is in the way");
        copy.mapFailed = true;
        return;
    }
    // Private while the copy is unfinished, as the partial file is; a finished copy's map gets the
    // mode of the copy, without execute bits.
    const bool finished = copiedUpTo >= copy.sourceSize;
    const SourceStamp stamp = copy.files.sourceStamp();
    // The map names its source, so that its damaged areas can be read again later from there.
    std::string text = FormatDamageMap(damage, copy.sourceSize, copiedUpTo);
    AddMapfileSource(text, copy.source);
    const IoResult written =
        WriteMapfile(copy.mapPath, text, &stamp, finished ? copy.files.sourceMode() & 0666 : 0600);
    if (!written) {
        addReportLine("Can't write damage map " + copy.mapPath + ": " + ErrorText(written.error()));
        copy.mapFailed = true;
        return;
    }
    copy.mapOnDisk = true;
    copy.mapBytes = damage.damagedBytes();
    copy.mapCopiedUpTo = copiedUpTo;
    copy.mapSavedAt = Clock::now();
}

void CopySession::reportUnsynced(const FileCopy& copy, int error) {
    addReportLine("Can't write " + copy.partial + " to the disk (" + ErrorText(error) +
                  "): it keeps only what is known to be there, " + std::to_string(copy.files.durableUpTo()) +
                  " bytes");
}

void CopySession::complete(FileCopy& copy, const DamageMap& damage) {
    m_host.fileEnded();
    m_progress.BytesDone = 0;
    m_sourceSize = 0;

    // The partial file is renamed only when it can be: a target the user may not replace keeps the
    // complete copy under the partial name, reported as a failure, with its journal entry.
    const std::int64_t size = copy.sourceSize;

    // A target that cannot be replaced shows when the rename is refused (read-only, no right to
    // the folder): "Can't rename", with the complete copy kept under its partial name. Files with
    // a map to write or remove are finished one at a time below; small files to read back are read
    // back in their group, after its one sync.
    const bool verify = m_verifyAfterCopy.load();
    const bool alone = !damage.empty() || copy.mapOnDisk;
    if (size < kGroupCommitBelow && !alone && queueCommit(copy, size, verify))
        return;
    if (verify && !verifiedOnDisk(copy, size, damage))
        return;

    keepTimesAndMode(copy);
    if (const IoResult closed = copy.files.closeCopyFiles(size); !closed) {
        writeFailed(closed.error());
        return;
    }
    // The map is on the disk before the target gets its name, so the target is never seen without
    // the record of its damage; an old map goes only once the new, undamaged target is in place.
    const bool mapWanted = !damage.empty() && m_writeDamageMaps.load();
    if (mapWanted)
        saveDamageMap(copy, damage, size);
    if (const IoResult renamed = MoveReplacing(copy.partial, copy.target); !renamed) {
        addReportLine("Can't rename " + copy.partial + " to " + copy.target + "!");
        failEntry(copy.entry, CopyFailure::RenameFailed, renamed.error());
        return;
    }
    // A mark left on a complete copy only costs a look at it later.
    (void)RemoveCopyMark(copy.target);
    // Until the folder is synced, the new name may be lost: only then is the file copied.
    if (const IoResult synced = SyncFolderOf(copy.target); !synced) {
        writeFailed(synced.error());
        return;
    }
    finishCopied(copy, damage, mapWanted);
}

void CopySession::keepTimesAndMode(FileCopy& copy) {
    // The copy carries the source's date and permissions; a file system that keeps neither (some
    // network and FAT mounts) still gets the data. Set after the last write and the read-back (a
    // copy of a write-only source could not be read back after).
    if (const IoResult kept = copy.files.keepSourceTimesAndMode(); !kept)
        addReportLine("Can't keep the date and permissions of " + copy.target + ": " +
                      ErrorText(kept.error()));
}

bool CopySession::queueCommit(FileCopy& copy, std::int64_t size, bool verify) {
    keepTimesAndMode(copy);
    UniqueFd partial = copy.files.releasePartial(size);
    if (!partial)
        return false;
    UniqueFd source = verify ? copy.files.releaseSource() : UniqueFd();
    // "File copied!" and the entry's removal come with the commit, once data and name are
    // on the disk; unchecked at the end of the copy, so that the batch moves on to the next entry.
    endAs(CopyEnd::Committing, CopyFailure::None, 0);
    m_commits.add({copy.source, copy.partial, copy.target, size, copy.entry, std::move(copy.lock),
                   std::move(partial), copy.files.partialDevice(), std::move(source),
                   copy.files.durableUpTo(), copy.number, copy.files.sourceStamp(),
                   copy.files.sourceTimes()});
    commitIfDue();
    return true;
}

bool CopySession::verifiedOnDisk(FileCopy& copy, std::int64_t size, const DamageMap& damage) {
    if (const IoResult synced = copy.files.syncPartial(size); !synced) {
        copy.files.closeQuietly();
        writeFailed(synced.error());
        return false;
    }
    setStatusText("Verifying " + copy.name);
    // Stretches that were zero-filled differ from the source by design (and reading them again
    // would only meet the same bad spots).
    const CompareOutcome check =
        VerifyFromDisk(copy.files.source(), copy.files.partial(), size, damage.ranges());
    if (!check.same()) {
        copy.files.closeQuietly();
        reportVerifyError(check, copy.source, copy.partial);
        failEntry(copy.entry, CopyFailure::VerifyFailed, check.error);
        return false;
    }
    return true;
}

void CopySession::finishCopied(FileCopy& copy, const DamageMap& damage, bool mapWanted) {
    if (const IoResult removed = !mapWanted && copy.mapOnDisk ? RemoveDamageMap(copy.mapPath) : IoResult();
        !removed)
        addReportLine("Can't remove damage map " + copy.mapPath + ": " + ErrorText(removed.error()));
    if (!copy.files.dateKept())
        reportDateLost(copy.target);
    reportCopied(copy.number, copy.target);
    ++m_summary.copied;
    if (!damage.empty()) {
        ++m_summary.damagedFiles;
        m_summary.damagedBytes += damage.damagedBytes();
    }
    m_queue.copied(copy.entry, copy.source);
    endAs(CopyEnd::Copied, CopyFailure::None, 0);
    m_outcome.zeroFilled = damage.damagedBytes();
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
    // A group that is due is committed beside the copy, and leaves its marks to the next group's
    // commit (see CommitQueue::commit).
    tellCommitted(m_commits.commitDue());
}

void CopySession::commitCompleted() {
    tellCommitted(m_commits.commit());
    m_commits.unmarkFinished();
}

void CopySession::tellCommitted(std::vector<CommitQueue::Outcome> outcomes) {
    for (auto& o : outcomes) {
        const CommitQueue::Item& item = o.item;
        if (!o.verify.same()) {
            // Synced but not what the source holds: the partial file and the journal entry stay.
            reportVerifyError(o.verify, item.source, item.partial);
            ++m_summary.failed;
        } else if (o.error == 0) {
            if (!o.dateKept)
                reportDateLost(item.target);
            reportCopied(item.copyNumber, item.target);
            ++m_summary.copied;
            m_queue.copied(item.entry, item.source);
        } else if (o.renameFailed) {
            addReportLine("Can't rename " + item.partial + " to " + item.target + "!");
            failEntry(item.entry, CopyFailure::RenameFailed);
        } else {
            writeFailed(o.error);
        }
    }
}

CopySession::TickResult CopySession::progressTick(const std::string& decimalSeparator,
                                                  Clock::time_point now) {
    TickResult result;
    result.fileDone = m_progress.BytesDone.load();
    result.fileSize = m_sourceSize.load();
    m_speed.openWindow();

    std::lock_guard guard(m_statusMutex);
    const double elapsed = std::chrono::duration<double>(now - m_tickStart).count();
    const std::int64_t bytes = m_progress.TickBytes.exchange(0);
    m_batchProgress.addMoved(bytes);
    result.damagedAt = m_progress.DamagedAt.load();
    if (result.damagedAt >= 0)
        result.damaged = FormatDamagedArea(m_fileName, result.damagedAt, decimalSeparator);
    else if (m_progress.Rescuing.load())
        result.damaged = m_statusText;
    if (m_batchProgress.active()) {
        result.batch = m_batchProgress.snapshot(m_progress.BytesDone.load(), now);
        result.overall = FormatBatchProgress(result.batch, decimalSeparator);
    }
    if (bytes > 0 || m_sourceSize.load() == 0)
        m_lastDataAt = now;
    if (elapsed > 0) {
        result.speed = FormatSpeed(bytes, elapsed, decimalSeparator);
        result.statusLine = statusLineLocked(result, now);
        if (!result.overall.empty() && !m_progress.Waiting.load()) // a wait's line stands alone
            result.statusLine += " - " + result.overall;
    }
    m_tickStart = now;
    return result;
}

} // namespace vxn
