#include "engine/copy/damagerepair.h"

#include "engine/copy/damagemap.h"
#include "engine/io/blockio.h"
#include "engine/io/copymark.h"
#include "engine/io/moveall.h"
#include "engine/io/paths.h"
#include "engine/io/targetlock.h"
#include "engine/io/uniquefd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vxn {

namespace {

// How many places of the good areas a second copy is compared at, and how much at each.
constexpr std::int64_t kSamples = 64;
constexpr std::int64_t kSampleBytes = 16 << 10;

std::int64_t NanosecondsOf(const timespec& t) {
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

timespec TimeOf(std::int64_t ns) {
    std::int64_t seconds = ns / 1'000'000'000, rest = ns % 1'000'000'000;
    if (rest < 0) { // before 1970: the nanoseconds of a timespec still count forwards
        --seconds;
        rest += 1'000'000'000;
    }
    return timespec{static_cast<time_t>(seconds), static_cast<long>(rest)};
}

// Errors that mean the file being read went away rather than that one spot of it is bad.
bool IsGone(int error) {
    return error == ENOTCONN || error == ENODEV || error == ENXIO || error == ESTALE;
}

// Whether the file with status `now` is the one a copy was made from, as far as size and time
// tell; without a stamp (a file system without user attributes) the size alone tells.
bool IsCopiedFile(const struct stat& now, const std::optional<SourceStamp>& stamp, std::int64_t size) {
    if (now.st_size != size)
        return false;
    return !stamp || stamp->unchangedIn(SourceStamp{now.st_size, NanosecondsOf(now.st_mtim), 0, 0});
}

bool ReadFully(BlockIo& io, int fd, char* buffer, std::int64_t length, std::int64_t offset, int& error) {
    const std::size_t done = MoveAll(static_cast<std::size_t>(length), error, [&](std::size_t at) {
        return io.pread(fd, buffer + at, static_cast<std::size_t>(length) - at,
                        offset + static_cast<std::int64_t>(at));
    });
    if (done != static_cast<std::size_t>(length) && error == 0)
        error = EIO; // shorter than its size: it was cut meanwhile
    return done == static_cast<std::size_t>(length);
}

struct Comparison {
    std::int64_t differsAt = -1;
    int compared = 0;
    int targetError = 0;
};

// Compares `other` with the target at up to kSamples places spread evenly over the target's good
// areas. A place `other` cannot read is left out: a second copy may be damaged too, elsewhere.
Comparison CompareGoodAreas(BlockIo& io, int other, int target, const RescueMap& map) {
    Comparison result;
    const std::int64_t good = map.bytesWith(AreaStatus::Finished);
    const std::int64_t samples = std::min(kSamples, (good + kSampleBytes - 1) / kSampleBytes);
    std::vector<char> mine(kSampleBytes), theirs(kSampleBytes);
    std::int64_t skipped = 0; // good bytes in the areas already passed
    auto area = map.areas().begin();
    for (std::int64_t i = 0; i < samples; ++i) {
        const std::int64_t at = good / samples * i; // the i-th place, counted in good bytes
        while (area->status != AreaStatus::Finished || skipped + area->length <= at) {
            if (area->status == AreaStatus::Finished)
                skipped += area->length;
            ++area;
        }
        const std::int64_t offset = area->offset + (at - skipped);
        const std::int64_t length = std::min(kSampleBytes, area->end() - offset);
        int error = 0;
        if (!ReadFully(io, target, mine.data(), length, offset, error)) {
            result.targetError = error;
            return result;
        }
        if (!ReadFully(io, other, theirs.data(), length, offset, error))
            continue;
        ++result.compared;
        const auto [a, b] = std::mismatch(mine.begin(), mine.begin() + length, theirs.begin());
        if (a != mine.begin() + length) {
            result.differsAt = offset + (a - mine.begin());
            return result;
        }
    }
    return result;
}

} // namespace

void RepairTally::add(const RepairResult& result) {
    recovered += result.recovered;
    switch (result.end) {
    case RepairEnd::Whole:
        ++whole;
        break;
    case RepairEnd::StillDamaged:
        ++stillDamaged;
        stillUnreadable += result.stillDamaged;
        break;
    case RepairEnd::Stopped:
        ++stopped;
        break;
    default:
        ++leftAlone;
        break;
    }
}

std::string FormatRepairSummary(const RepairTally& tally) {
    std::string text;
    const auto part = [&text](int count, const std::string& what) {
        if (count > 0)
            text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + what;
    };
    part(tally.whole, "whole now");
    part(tally.stillDamaged,
         "still damaged (" + std::to_string(tally.stillUnreadable) + " bytes unreadable)");
    part(tally.leftAlone, "left alone");
    part(tally.stopped, "stopped");
    if (text.empty())
        text = "nothing repaired";
    return "Done: " + text + ", " + std::to_string(tally.recovered) + " bytes recovered";
}

struct DamageRepair::Job {
    std::string target;
    std::string readFrom; ///< the file the damaged areas are read from
    std::string source;   ///< the copy's source, as the map goes on naming it
    std::string other;    ///< for a fill: the second copy (readFrom)
    std::string mapPath;
    std::optional<SourceStamp> stamp; ///< the map's mark: what the source was when it was copied
    unsigned mapMode = 0600;
    CopyState before; ///< the copy's mode and times, given back to it at the end
};

DamageRepair::DamageRepair(BlockIo& io, RescueSettings settings, Hooks hooks)
    : m_io(io), m_settings(settings), m_hooks(std::move(hooks)) {}

RepairResult DamageRepair::retry(const std::string& target) {
    Job job;
    job.target = target;
    job.mapPath = DamageMapPathOf(target);
    return run(job); // from the source its map names
}

RepairResult DamageRepair::fill(const std::string& other, const std::string& source,
                                const std::string& target) {
    Job job;
    job.target = target;
    job.mapPath = DamageMapPathOf(target);
    job.source = source;
    job.readFrom = job.other = other;
    return run(job);
}

RepairResult DamageRepair::fail(const Job& job, RepairEnd end, int error, const std::string& unread) {
    switch (end) {
    case RepairEnd::NoMap:
        report("No damage map of a finished copy beside " + job.target + ": nothing to read again");
        break;
    case RepairEnd::NoSource:
        if (job.readFrom.empty())
            report("The damage map of " + job.target + " does not name the file it was copied from");
        else
            report("Can't read " + (unread.empty() ? job.readFrom : unread) + ": " + std::strerror(error));
        break;
    case RepairEnd::SourceChanged:
        report(job.source + " is not the file " + job.target +
               " was copied from: it changed since, or is another file");
        break;
    case RepairEnd::InUse:
        report(job.target + " is being copied by another copy: it is left alone");
        break;
    case RepairEnd::Failed:
        report("Can't repair " + job.target + ": " + std::strerror(error));
        break;
    default:
        break;
    }
    return RepairResult{.end = end, .error = error};
}

RepairResult DamageRepair::run(Job& job) {
    // Only a finished copy is repaired in place; an unfinished one goes on with its own copy.
    struct stat st {};
    if (::lstat(PartialPathOf(job.target).c_str(), &st) == 0)
        return fail(job, RepairEnd::NoMap);
    TargetLock claim;
    switch (claim.tryLock(job.target)) {
    case TargetLock::Result::Held:
        break;
    case TargetLock::Result::InUse:
        return fail(job, RepairEnd::InUse);
    case TargetLock::Result::Failed:
        return fail(job, RepairEnd::Failed, claim.error());
    }
    // The map is read under the claim: one read before it could be one another repair has since
    // replaced, and reading an area it calls bad could then write zeros over data read meanwhile.
    const CopyMark mark = ReadCopyMark(job.mapPath);
    const std::optional<MapFile> file = ReadDamageMap(job.mapPath);
    if (mark.state == CopyMark::State::Unmarked || !file)
        return fail(job, RepairEnd::NoMap);
    if (job.other.empty() && file->source)
        job.source = job.readFrom = *file->source;
    if (job.readFrom.empty())
        return fail(job, RepairEnd::NoSource);
    // Read-only until everything is checked: a copy that is refused is not touched.
    const UniqueFd target(::open(job.target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY));
    if (!target)
        return fail(job, RepairEnd::Failed, errno);
    struct stat targetStat {};
    if (::fstat(target.get(), &targetStat) != 0)
        return fail(job, RepairEnd::Failed, errno);
    if (!S_ISREG(targetStat.st_mode))
        return fail(job, RepairEnd::Failed, EINVAL);
    std::optional<RescueMap> map = RescueMap::from(*file, targetStat.st_size);
    if (!map || file->areas.empty() || file->areas.back().end() != targetStat.st_size)
        return fail(job, RepairEnd::NoMap);
    struct stat mapStat {};
    if (::stat(job.mapPath.c_str(), &mapStat) == 0)
        job.mapMode = mapStat.st_mode & 0666;
    job.stamp = mark.source;
    // A repair under way kept what the copy was like before it began writing into it.
    job.before = {static_cast<unsigned>(targetStat.st_mode & 07777), NanosecondsOf(targetStat.st_atim),
                  NanosecondsOf(targetStat.st_mtim)};
    if (file->copyState && map->phase != RescuePhase::Finished)
        job.before = *file->copyState;

    // Not blocking: a FIFO or a device given as the file to read must not hang the open.
    const UniqueFd from(::open(job.readFrom.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat fromStat {};
    if (!from || ::fstat(from.get(), &fromStat) != 0)
        return fail(job, RepairEnd::NoSource, errno);
    if (!S_ISREG(fromStat.st_mode))
        return fail(job, RepairEnd::NoSource, EINVAL);
    struct stat sourceStat = fromStat;
    if (!job.other.empty() && ::stat(job.source.c_str(), &sourceStat) != 0)
        return fail(job, RepairEnd::NoSource, errno, job.source);
    if (!IsCopiedFile(sourceStat, mark.source, targetStat.st_size))
        return fail(job, RepairEnd::SourceChanged);
    if (fromStat.st_dev == targetStat.st_dev && fromStat.st_ino == targetStat.st_ino) {
        report(job.readFrom + " is " + job.target + " itself");
        return RepairResult{.end = RepairEnd::Disagrees};
    }
    if (!job.other.empty()) {
        if (fromStat.st_size != targetStat.st_size) {
            report(job.other + " is not as long as " + job.source + ": it is not a copy of the same data");
            return RepairResult{.end = RepairEnd::Disagrees,
                                .differsAt = std::min<std::int64_t>(fromStat.st_size, targetStat.st_size)};
        }
        const Comparison compared = CompareGoodAreas(m_io, from.get(), target.get(), *map);
        if (compared.targetError != 0)
            return fail(job, RepairEnd::Failed, compared.targetError);
        if (compared.differsAt >= 0) {
            report(job.other + " does not hold the same data as " + job.source +
                   ": they differ at position " + std::to_string(compared.differsAt + 1));
            return RepairResult{.end = RepairEnd::Disagrees, .differsAt = compared.differsAt};
        }
        if (compared.compared == 0) {
            report(job.other + " can't be compared with " + job.source +
                   ": no good area of the copy could be read from both");
            return RepairResult{.end = RepairEnd::NothingToCompare};
        }
    }
    // A copy of a read-only file (a disc's) is read-only too: it is writable while it is repaired.
    if ((targetStat.st_mode & S_IWUSR) == 0 &&
        ::fchmod(target.get(), (targetStat.st_mode & 07777) | S_IWUSR) != 0)
        return fail(job, RepairEnd::Failed, errno);
    const UniqueFd writable(::open(job.target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY));
    struct stat writableStat {};
    const int openError = writable ? 0 : errno;
    if (!writable || ::fstat(writable.get(), &writableStat) != 0 ||
        writableStat.st_ino != targetStat.st_ino || writableStat.st_dev != targetStat.st_dev) {
        ::fchmod(target.get(), targetStat.st_mode & 07777);
        return fail(job, RepairEnd::Failed, openError != 0 ? openError : EBUSY);
    }
    return readAgain(job, *map, from.get(), writable.get());
}

void DamageRepair::report(const std::string& line) const {
    if (m_hooks.report)
        m_hooks.report(line);
}

RepairResult DamageRepair::readAgain(const Job& job, RescueMap& map, int from, int target) {
    if (map.phase == RescuePhase::Finished) {
        // A second copy is read as a healthy source, in large runs; the source that failed there
        // before is read sector by sector from each area's edges inwards, and then retried.
        const bool fromOther = !job.other.empty();
        for (const RescueArea& a : std::vector<RescueArea>(map.areas()))
            if (a.status == AreaStatus::BadSector)
                map.mark(a.offset, a.length, fromOther ? AreaStatus::Untried : AreaStatus::NonTrimmed);
        map.phase = fromOther ? RescuePhase::Copying : RescuePhase::Trimming;
        map.position = 0;
        map.pass = 1;
    }
    const std::int64_t damagedBefore = map.size() - map.bytesWith(AreaStatus::Finished);
    report("Reading " + std::to_string(damagedBefore) + " damaged bytes of " + job.target + " again from " +
           job.readFrom);

    const std::string name = FileNameOf(job.target);
    const SourceStamp* stamp = job.stamp ? &*job.stamp : nullptr;
    bool mapFailed = false;
    const auto saveMap = [&](const std::string& text) {
        // What the map calls read is on the disk before the map says so.
        if (::fdatasync(target) != 0 && errno != EINVAL && errno != EROFS) {
            report("Can't write " + job.target + " to the disk: " + std::strerror(errno));
            return false;
        }
        if (const IoResult saved = WriteMapfile(job.mapPath, text, stamp, job.mapMode); !saved) {
            report("Can't write damage map " + job.mapPath + ": " + std::strerror(saved.error()));
            return false;
        }
        return true;
    };
    RescuePass::Hooks hooks;
    hooks.keepGoing = [&] { return !mapFailed && (!m_hooks.keepGoing || m_hooks.keepGoing()); };
    hooks.checkpoint = [&](const RescueMap& m) {
        std::string text = m.format(job.source);
        AddMapfileCopyState(text, job.before);
        mapFailed = mapFailed || !saveMap(text);
    };
    hooks.step = [&](RescuePhase phase, std::size_t step, std::size_t steps) {
        if (m_hooks.status)
            m_hooks.status(RescueStatusText(name, phase, step, steps));
    };
    hooks.lost = IsGone;
    hooks.copied = m_hooks.recovered;
    RescuePass pass(m_io, from, target, map, m_settings, std::move(hooks));
    const RescuePass::End end = pass.run();

    // The copy keeps the mode and times it had.
    const timespec times[2] = {TimeOf(job.before.accessedNs), TimeOf(job.before.modifiedNs)};
    int error =
        ::futimens(target, times) == 0 && ::fchmod(target, job.before.mode) == 0 && ::fsync(target) == 0
            ? 0
            : errno;
    // The large reads of a second copy are named after it; the later phases as in a copy's rescue.
    if (const std::int64_t read = pass.recoveredIn(RescuePhase::Copying); read > 0)
        report("Reading " + job.readFrom + " recovered " + std::to_string(read) + " bytes");
    for (const std::string& line : RescueRecoveredLines(pass))
        report(line);
    std::int64_t recovered = 0;
    for (const std::int64_t bytes : pass.recovered())
        recovered += bytes;
    RepairResult result{.recovered = recovered,
                        .stillDamaged = map.size() - map.bytesWith(AreaStatus::Finished)};
    switch (end) {
    case RescuePass::End::Done:
        break;
    case RescuePass::End::Stopped:
        if (mapFailed)
            return fail(job, RepairEnd::Failed, EIO);
        report("Reading the damaged areas of " + job.target + " again has been interrupted");
        result.end = RepairEnd::Stopped;
        return result;
    case RescuePass::End::WriteFailed:
        return fail(job, RepairEnd::Failed, pass.error());
    case RescuePass::End::SourceLost:
        return fail(job, RepairEnd::NoSource, pass.error());
    case RescuePass::End::SourceShrank:
        return fail(job, RepairEnd::SourceChanged);
    }
    if (error != 0)
        return fail(job, RepairEnd::Failed, error);
    if (result.stillDamaged == 0) {
        if (const IoResult removed = RemoveDamageMap(job.mapPath); !removed)
            return fail(job, RepairEnd::Failed, removed.error());
        report(job.target + " is now whole");
        result.end = RepairEnd::Whole;
        return result;
    }
    // What stays unreadable is kept as a finished copy's map, as the copy wrote it.
    DamageMap damage;
    for (const RescueArea& a : map.areas())
        if (a.status != AreaStatus::Finished)
            damage.add(a.offset, a.length);
    std::string text = FormatDamageMap(damage, map.size(), map.size());
    AddMapfileSource(text, job.source);
    if (!saveMap(text))
        return fail(job, RepairEnd::Failed, EIO);
    report("Unreadable data is still in " + std::to_string(result.stillDamaged) + " bytes of " + job.target);
    result.end = RepairEnd::StillDamaged;
    return result;
}

} // namespace vxn
