/*
 * Drives a damaged copy through the phases a RescueMap names: two copying passes, trimming,
 * scraping and retryPasses retry passes. Each phase picks its areas from the map and leaves its
 * progress in the map's phase, position and pass, so run() can resume where a stopped rescue was.
 * Every read lands in one shared buffer via readArea(), and keep() or markBad() then write that
 * buffer and mark the map, so each write must follow its read. Each phase ends by entering the
 * next.
 */
#include "engine/copy/rescuepass.h"

#include "engine/io/blockio.h"
#include "engine/io/moveall.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>

namespace vxn {
namespace {

using Clock = std::chrono::steady_clock;

// A map on the disk follows the rescue at least this often, besides at every phase.
constexpr auto kCheckpointEvery = std::chrono::seconds(2);

// AlignDown(1300, 512) = 1024 and AlignUp(1300, 512) = 1536; a multiple stays as it is.
std::int64_t AlignDown(std::int64_t value, std::int64_t unit) {
    return value - value % unit;
}

std::int64_t AlignUp(std::int64_t value, std::int64_t unit) {
    return AlignDown(value + unit - 1, unit);
}

} // namespace

RescuePass::RescuePass(BlockIo& io, int source, int target, RescueMap& map, RescueSettings settings,
                       Hooks hooks)
    : m_io(io), m_source(source), m_target(target), m_map(map), m_settings(settings),
      m_hooks(std::move(hooks)), m_lastCheckpoint(Clock::now()) {
    // Sizes become whole sectors, at least one sector each; e.g. a 1000-byte cluster with 512-byte
    // sectors becomes 1024.
    m_settings.sectorSize = std::max<std::int32_t>(m_settings.sectorSize, 1);
    m_settings.clusterSize =
        std::max<std::int64_t>(AlignUp(m_settings.clusterSize, m_settings.sectorSize), m_settings.sectorSize);
    m_settings.minSkip =
        std::max<std::int64_t>(AlignUp(m_settings.minSkip, m_settings.sectorSize), m_settings.sectorSize);
    // The default is a sixteenth of the file but at least 1 MiB, e.g. 4 MiB for a 64 MiB file;
    // after rounding, maxSkip never falls below minSkip.
    if (m_settings.maxSkip <= 0)
        m_settings.maxSkip = std::max<std::int64_t>(1 << 20, m_map.size() / 16);
    m_settings.maxSkip = std::max(AlignUp(m_settings.maxSkip, m_settings.sectorSize), m_settings.minSkip);
}

RescuePass::End RescuePass::run() {
    // The map is on the disk before anything is written past what it says is copied.
    if (m_hooks.checkpoint)
        m_hooks.checkpoint(m_map);
    m_lastCheckpoint = Clock::now();
    // Each phase ends by entering the next, so these tests run in turn from the phase the map was
    // saved in; a map already Finished runs none.
    End end = End::Done;
    if (m_map.phase == RescuePhase::Copying)
        end = copying();
    if (end == End::Done && m_map.phase == RescuePhase::Trimming)
        end = trimming();
    if (end == End::Done && m_map.phase == RescuePhase::Scraping)
        end = scraping();
    if (end == End::Done && m_map.phase == RescuePhase::Retrying)
        end = retrying();
    return finish(end);
}

// A done rescue is saved by entering Finished, since a new phase checkpoints. Any other end saves
// the map as it stands, so a later run resumes from its phase, position and pass.
RescuePass::End RescuePass::finish(End end) {
    if (end == End::Done)
        enter(RescuePhase::Finished, 0, 1);
    else if (m_hooks.checkpoint)
        m_hooks.checkpoint(m_map);
    return end;
}

void RescuePass::enter(RescuePhase phase, std::int64_t position, int pass) {
    const bool newPhase = phase != m_map.phase;
    m_map.phase = phase;
    m_map.position = position;
    m_map.pass = pass;
    // Only copying (out of 2 steps) and retry passes up to retryPasses are reported here; trimming
    // and scraping report per area.
    if (m_hooks.step &&
        (phase == RescuePhase::Copying || (phase == RescuePhase::Retrying && pass <= m_settings.retryPasses)))
        m_hooks.step(phase, static_cast<std::size_t>(pass),
                     phase == RescuePhase::Copying ? 2 : static_cast<std::size_t>(m_settings.retryPasses));
    // A new pass of the same phase waits for the next regular save: a save syncs all the data
    // copied so far, which is worth it for a phase, not for a turn of direction.
    if (!newPhase)
        return;
    // Past the first large reads, one bad sector must not fail a whole read-ahead window.
    if (phase == RescuePhase::Trimming || phase == RescuePhase::Scraping || phase == RescuePhase::Retrying)
        ::posix_fadvise(m_source, 0, 0, POSIX_FADV_RANDOM);
    if (m_hooks.checkpoint)
        m_hooks.checkpoint(m_map);
    m_lastCheckpoint = Clock::now();
}

// Called after each read. A stop request wins, and otherwise the map is saved once two seconds
// have passed since the last save.
bool RescuePass::stopNow() {
    if (m_hooks.keepGoing && !m_hooks.keepGoing())
        return true;
    if (Clock::now() - m_lastCheckpoint >= kCheckpointEvery) {
        if (m_hooks.checkpoint)
            m_hooks.checkpoint(m_map);
        m_lastCheckpoint = Clock::now();
    }
    return false;
}

std::optional<RescuePass::End> RescuePass::endAfter(Read read) {
    // A source that went away or got shorter ends the rescue; a bad spot never does.
    if (read == Read::Lost)
        return End::SourceLost;
    if (read == Read::Short)
        return End::SourceShrank;
    return std::nullopt;
}

// The buffer only grows and is reused. MoveAll hands over the count moved so far, which offsets
// both the buffer and the file position of each pread.
RescuePass::Read RescuePass::readArea(std::int64_t offset, std::int64_t length) {
    if (m_buffer.size() < static_cast<std::size_t>(length))
        m_buffer.resize(static_cast<std::size_t>(length));
    const Clock::time_point start = Clock::now();
    int error = 0;
    const auto done =
        static_cast<std::int64_t>(MoveAll(static_cast<std::size_t>(length), error, [&](std::size_t at) {
            return m_io.pread(m_source, m_buffer.data() + at, static_cast<std::size_t>(length) - at,
                              offset + static_cast<std::int64_t>(at));
        }));
    // A complete read slower than slowRead counts as Slow: its data is kept, but forward copying
    // skips past it as it does past a failure.
    if (done == length)
        return Clock::now() - start > m_settings.slowRead ? Read::Slow : Read::Good;
    // What the disk delivered before the failing spot is kept, the rest becomes zeros.
    std::fill(m_buffer.begin() + done, m_buffer.begin() + length, 0);
    if (error == 0)
        return Read::Short; // the end of the file came before its size: it was cut meanwhile
    // The lost hook alone decides whether an error means the source is gone; any other error is a
    // bad spot.
    if (m_hooks.lost && m_hooks.lost(error)) {
        m_error = error;
        return Read::Lost;
    }
    return Read::Failed;
}

// phase indexes m_recovered as recoveredIn() reads it: 0 copying, 1 trimming, 2 scraping, 3
// retrying. Callers have already returned on Lost and Short, so only Failed reaches markBad.
bool RescuePass::keep(std::int64_t offset, std::int64_t length, Read read, int phase) {
    if (read != Read::Good && read != Read::Slow)
        return markBad(offset, length);
    if (!write(offset, length))
        return false;
    m_map.mark(offset, length, AreaStatus::Finished);
    m_recovered[static_cast<std::size_t>(phase)] += length;
    if (m_hooks.copied)
        m_hooks.copied(length);
    return true;
}

bool RescuePass::markBad(std::int64_t offset, std::int64_t length) {
    // Written once, as the read left the buffer: what the disk delivered, zeros for the rest. A
    // sector read well earlier and lost again keeps its data.
    if (m_map.statusAt(offset) != AreaStatus::BadSector && !write(offset, length))
        return false;
    m_map.mark(offset, length, AreaStatus::BadSector);
    return true;
}

bool RescuePass::write(std::int64_t offset, std::int64_t length) {
    int error = 0;
    const std::size_t done = MoveAll(static_cast<std::size_t>(length), error, [&](std::size_t at) {
        return m_io.pwrite(m_target, m_buffer.data() + at, static_cast<std::size_t>(length) - at,
                           offset + static_cast<std::int64_t>(at));
    });
    if (done == static_cast<std::size_t>(length))
        return true;
    m_error = error != 0 ? error : ENOSPC; // a write that moves nothing is a full disk
    return false;
}

RescuePass::End RescuePass::copying() {
    const std::int64_t cluster = m_settings.clusterSize;
    std::int64_t skip = m_settings.minSkip;
    // Pass 1 reads forwards and skips past failures; pass 2 reads what was skipped backwards, so
    // that the good data just after a bad area comes before the rest of that area.
    while (m_map.pass <= 2) {
        const bool forwards = m_map.pass == 1;
        for (;;) {
            const auto area = forwards ? m_map.nextArea(AreaStatus::Untried, m_map.position)
                                       : m_map.previousArea(AreaStatus::Untried, m_map.position);
            if (!area)
                break;
            // Forward reads run to the next cluster boundary, and backward reads take the last
            // cluster-aligned piece. With 65536-byte clusters, a forward read at 100000 is 31072
            // bytes, and untried [1000, 200000) read backwards starts at 196608 for 3392 bytes,
            // then at 131072.
            const std::int64_t start =
                forwards ? area->offset : std::max(area->offset, AlignDown(area->end() - 1, cluster));
            const std::int64_t length =
                forwards ? std::min(AlignUp(start + 1, cluster), area->end()) - start : area->end() - start;
            const Read read = readArea(start, length);
            if (const auto end = endAfter(read))
                return *end;
            // A failed chunk is not written; it becomes NonTrimmed for trimming to narrow down.
            if (read == Read::Failed)
                m_map.mark(start, length, AreaStatus::NonTrimmed);
            else if (!keep(start, length, read, 0))
                return End::WriteFailed;
            std::int64_t next = forwards ? start + length : start;
            // Past a failing (or very slow) stretch the first pass jumps ahead, further while it
            // goes on failing; good reads bring the jump back down.
            if (forwards && read != Read::Good) {
                // The skipped stretch stays Untried for pass 2. With a minSkip of 64 KiB, three
                // failures in a row jump 64, 128 and 256 KiB, capped at maxSkip. skip restarts at
                // minSkip on every run.
                next = AlignUp(next + skip, m_settings.sectorSize);
                skip = std::min(skip * 2, m_settings.maxSkip);
            } else if (read == Read::Good) {
                skip = std::max(skip / 2, m_settings.minSkip);
            }
            m_map.position = next;
            if (stopNow())
                return End::Stopped;
        }
        // Pass 1 hands over to pass 2 at the file's end, and pass 2 to pass 3 at 0, which ends the
        // loop.
        enter(RescuePhase::Copying, m_map.pass == 1 ? m_map.size() : 0, m_map.pass + 1);
    }
    enter(RescuePhase::Trimming, 0, 1);
    return End::Done;
}

RescuePass::End RescuePass::trimming() {
    const std::int64_t sector = m_settings.sectorSize;
    const std::size_t areas = m_map.areasWith(AreaStatus::NonTrimmed);
    std::size_t index = 0;
    // Searching from 0 each time works because each trimmed area is wholly remarked as finished,
    // bad or NonScraped. The total is counted once, and max keeps the index from passing it.
    while (const auto area = m_map.nextArea(AreaStatus::NonTrimmed, 0)) {
        if (m_hooks.step)
            m_hooks.step(RescuePhase::Trimming, ++index, std::max(areas, index));
        // From the front until a sector fails, then from the back until one fails.
        std::int64_t front = area->offset;
        std::int64_t back = area->end();
        // With 512-byte sectors, area [4096, 65536) and a failing sector at 8192, the front marks
        // that sector bad and stops at 8704. If the back then fails at 59904, [8704, 59904)
        // becomes NonScraped.
        while (front < back) {
            const std::int64_t length = std::min(AlignUp(front + 1, sector), back) - front;
            const Read read = readArea(front, length);
            if (const auto end = endAfter(read))
                return *end;
            if (!keep(front, length, read, 1))
                return End::WriteFailed;
            front += length;
            if (read == Read::Failed)
                break;
        }
        while (front < back) {
            const std::int64_t start = std::max(front, AlignDown(back - 1, sector));
            const Read read = readArea(start, back - start);
            if (const auto end = endAfter(read))
                return *end;
            if (!keep(start, back - start, read, 1))
                return End::WriteFailed;
            back = start;
            if (read == Read::Failed)
                break;
        }
        // An end inside the area returns before this, leaving its middle NonTrimmed for a later
        // run to trim from its new edges.
        m_map.mark(front, back - front, AreaStatus::NonScraped);
        m_map.position = area->end();
        if (stopNow())
            return End::Stopped;
    }
    enter(RescuePhase::Scraping, 0, 1);
    return End::Done;
}

RescuePass::End RescuePass::scraping() {
    const std::int64_t sector = m_settings.sectorSize;
    const std::size_t areas = m_map.areasWith(AreaStatus::NonScraped);
    std::size_t index = 0;
    // Scraping starts at the saved position, which moves on after each sector.
    while (const auto area = m_map.nextArea(AreaStatus::NonScraped, m_map.position)) {
        if (m_hooks.step)
            m_hooks.step(RescuePhase::Scraping, ++index, std::max(areas, index));
        for (std::int64_t at = area->offset; at < area->end();) {
            const std::int64_t length = std::min(AlignUp(at + 1, sector), area->end()) - at;
            const Read read = readArea(at, length);
            if (const auto end = endAfter(read))
                return *end;
            if (!keep(at, length, read, 2))
                return End::WriteFailed;
            at += length;
            m_map.position = at;
            if (stopNow())
                return End::Stopped;
        }
    }
    enter(RescuePhase::Retrying, m_map.size(), 1);
    return End::Done;
}

RescuePass::End RescuePass::retrying() {
    const std::int64_t sector = m_settings.sectorSize;
    // enter() reports a retry pass only when it starts one; this reports the pass in progress when
    // retrying() begins, as on a resumed run.
    if (m_hooks.step && m_map.pass <= m_settings.retryPasses)
        m_hooks.step(RescuePhase::Retrying, static_cast<std::size_t>(m_map.pass),
                     static_cast<std::size_t>(m_settings.retryPasses));
    while (m_map.pass <= m_settings.retryPasses) {
        // Odd passes go backwards: a sector that fails when read after its neighbour may give way
        // when read before it.
        const bool backwards = m_map.pass % 2 == 1;
        for (;;) {
            const auto area = backwards ? m_map.previousArea(AreaStatus::BadSector, m_map.position)
                                        : m_map.nextArea(AreaStatus::BadSector, m_map.position);
            if (!area)
                break;
            const std::int64_t start =
                backwards ? std::max(area->offset, AlignDown(area->end() - 1, sector)) : area->offset;
            const std::int64_t length =
                backwards ? area->end() - start : std::min(AlignUp(start + 1, sector), area->end()) - start;
            const Read read = readArea(start, length);
            if (const auto end = endAfter(read))
                return *end;
            // A sector that fails again is neither written nor remarked, so what was written for
            // it earlier stays; one that now reads is written and marked Finished.
            if (read != Read::Failed && !keep(start, length, read, 3))
                return End::WriteFailed;
            m_map.position = backwards ? start : start + length;
            if (stopNow())
                return End::Stopped;
        }
        const int next = m_map.pass + 1;
        // With retryPasses 3: pass 1 runs backwards from the end, pass 2 forwards from 0, pass 3
        // backwards, and pass 4 ends the loop. With 0, no retry is made.
        enter(RescuePhase::Retrying, next % 2 == 1 ? m_map.size() : 0, next);
    }
    return End::Done;
}

// Step 2 of copying is the backward pass over what pass 1 skipped; Finished gives the name with an
// ellipsis.
std::string RescueStatusText(const std::string& name, RescuePhase phase, std::size_t step,
                             std::size_t steps) {
    const std::string of = std::to_string(step) + " of " + std::to_string(steps) + "...";
    switch (phase) {
    case RescuePhase::Copying:
        return name + (step == 2 ? ": copying what was skipped..." : ": copying around damaged areas...");
    case RescuePhase::Trimming:
        return name + ": trimming damaged area " + of;
    case RescuePhase::Scraping:
        return name + ": scraping damaged area " + of;
    case RescuePhase::Retrying:
        return name + ": retrying unreadable sectors, pass " + of;
    case RescuePhase::Finished:
        break;
    }
    return name + "...";
}

std::int64_t RescuePass::recoveredIn(RescuePhase phase) const {
    switch (phase) {
    case RescuePhase::Copying:
        return m_recovered[0];
    case RescuePhase::Trimming:
        return m_recovered[1];
    case RescuePhase::Scraping:
        return m_recovered[2];
    case RescuePhase::Retrying:
        return m_recovered[3];
    case RescuePhase::Finished:
        break;
    }
    return 0;
}

// Bytes recovered while copying are left out, and phases that recovered nothing give no line.
std::vector<std::string> RescueRecoveredLines(const RescuePass& pass) {
    std::vector<std::string> lines;
    for (const RescuePhase phase : {RescuePhase::Trimming, RescuePhase::Scraping, RescuePhase::Retrying})
        if (std::string line = RescueRecoveredText(phase, pass.recoveredIn(phase)); !line.empty())
            lines.push_back(std::move(line));
    return lines;
}

std::string RescueRecoveredText(RescuePhase phase, std::int64_t bytes) {
    // Zero or less gives an empty string, which RescueRecoveredLines drops.
    if (bytes <= 0)
        return {};
    const char* what = phase == RescuePhase::Trimming   ? "Trimming"
                       : phase == RescuePhase::Scraping ? "Scraping"
                       : phase == RescuePhase::Retrying ? "Retrying"
                                                        : "Copying around the damage";
    return std::string(what) + " recovered " + std::to_string(bytes) + " bytes";
}

} // namespace vxn
