#pragma once

#include "engine/copy/rescuemap.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vxn {

class BlockIo;

/// How a rescue reads.
struct RescueSettings {
    std::int32_t sectorSize = 512;       ///< what trimming, scraping and retries read at a time
    std::int64_t clusterSize = 64 << 10; ///< what the copying phase reads at a time
    std::int64_t minSkip = 64 << 10;     ///< the first skip past a failed read
    std::int64_t maxSkip = 0;            ///< the largest skip; 0: a sixteenth of the file, at least 1 MiB
    int retryPasses = 1;                 ///< passes over the bad sectors after scraping
    std::chrono::milliseconds slowRead{5000}; ///< a read that takes longer counts as failed for skipping
};

/// Reads what one pass over a damaged source left behind, in phases, as GNU ddrescue does, and
/// keeps `map` up to date:
///  1. Copying: the untried areas in clusters. A failed cluster is marked non-trimmed and the pass
///     skips ahead (further while reads keep failing, less again once they succeed), so that the
///     good data behind a bad area is reached soon. A second pass reads what was skipped, backwards.
///  2. Trimming: each non-trimmed area sector by sector from both ends, until a sector fails.
///  3. Scraping: what lies between the trimmed edges, sector by sector.
///  4. Retrying: the bad sectors again, `retryPasses` times, backwards and forwards in turn.
/// Every sector marked bad is written as zeros at once; one read later on is written over them.
/// A rescue goes on from the phase, pass and position the map holds.
class RescuePass {
  public:
    enum class End {
        Done,         ///< every phase ran: the map holds only finished areas and bad sectors
        Stopped,      ///< keepGoing said no; the map says where to go on
        WriteFailed,  ///< writing the copy failed (error())
        SourceLost,   ///< the read check said the source went away (error())
        SourceShrank, ///< the source ended before its size: it was cut while being read
    };
    /// Whether a read error (errno) means the source went away, rather than a bad spot.
    using LostCheck = std::function<bool(int error)>;
    struct Hooks {
        std::function<bool()> keepGoing;                                 ///< asked after every read
        std::function<void(const RescueMap&)> checkpoint;                ///< now and then, and at each phase
        std::function<void(RescuePhase, std::size_t, std::size_t)> step; ///< phase, area (1-based), areas
        LostCheck lost;
        std::function<void(std::int64_t bytes)> copied; ///< after every read that saved data
    };

    RescuePass(BlockIo& io, int source, int target, RescueMap& map, RescueSettings settings, Hooks hooks);

    End run();
    int error() const { return m_error; }
    /// The bytes each phase read that an earlier one could not, by phase: copying, trimming,
    /// scraping, retrying.
    const std::array<std::int64_t, 4>& recovered() const { return m_recovered; }
    /// What `phase` (copying to retrying) read that an earlier one could not.
    std::int64_t recoveredIn(RescuePhase phase) const;

  private:
    enum class Read { Good, Slow, Failed, Lost, Short };
    Read readArea(std::int64_t offset, std::int64_t length);
    static std::optional<End> endAfter(Read read);
    bool keep(std::int64_t offset, std::int64_t length, Read read, int phase);
    bool markBad(std::int64_t offset, std::int64_t length);
    /// Writes the buffer's first `length` bytes at `offset`.
    bool write(std::int64_t offset, std::int64_t length);
    bool stopNow();
    void enter(RescuePhase phase, std::int64_t position, int pass);

    End copying();
    End trimming();
    End scraping();
    End retrying();
    End finish(End end);

    BlockIo& m_io;
    int m_source;
    int m_target;
    RescueMap& m_map;
    RescueSettings m_settings;
    Hooks m_hooks;
    std::vector<char> m_buffer;
    std::array<std::int64_t, 4> m_recovered{};
    int m_error = 0;
    bool m_stopped = false;
    std::chrono::steady_clock::time_point m_lastCheckpoint;
};

/// The status line while a rescue works on `name`: "photo.raw: trimming damaged area 3 of 12...".
std::string RescueStatusText(const std::string& name, RescuePhase phase, std::size_t step, std::size_t steps);
/// The report line for what one phase got back ("Trimming recovered 61440 bytes"); empty for nothing.
std::string RescueRecoveredText(RescuePhase phase, std::int64_t bytes);
/// The report lines of the trimming, scraping and retrying that got something back, in that order.
std::vector<std::string> RescueRecoveredLines(const RescuePass& pass);

} // namespace vxn
