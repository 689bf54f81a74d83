#pragma once

#include "engine/copy/rescuepass.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vxn {

class BlockIo;

/// How the repair of one finished copy ended.
enum class RepairEnd {
    Whole,            ///< every damaged area was read: the copy is whole and its map is gone
    StillDamaged,     ///< some areas stay unreadable; the map says which
    Stopped,          ///< keepGoing said no; the map says where a later repair goes on
    NoMap,            ///< the target has no map of damage made by this program: nothing to repair
    NoSource,         ///< the map names no source, or the file to read cannot be opened (error)
    SourceChanged,    ///< the source is not the file the copy was made from, as size and time tell
    Disagrees,        ///< the other copy differs from the target's good areas (differsAt)
    NothingToCompare, ///< the target has no good area the other copy could be checked against
    InUse,            ///< another copy holds the target
    Failed,           ///< reading the target or writing to it failed (error)
};

struct RepairResult {
    RepairEnd end = RepairEnd::Failed;
    int error = 0;                 ///< the errno behind NoSource and Failed
    std::int64_t recovered = 0;    ///< bytes read that were zeros before
    std::int64_t stillDamaged = 0; ///< bytes that stay zero-filled
    std::int64_t differsAt = -1;   ///< for Disagrees: the first byte found to differ
};

/// What the repairs of one run came to, for its last report line.
struct RepairTally {
    int whole = 0;        ///< copies whole now
    int stillDamaged = 0; ///< copies with areas that stay unreadable
    int leftAlone = 0;    ///< copies refused or failed (each told in the report)
    int stopped = 0;      ///< copies whose repair was stopped, to go on another time
    std::int64_t recovered = 0;
    std::int64_t stillUnreadable = 0;
    void add(const RepairResult& result);
};

/// "Done: 1 whole now, 1 still damaged (512 bytes unreadable), 2 left alone, 1 stopped, 2560 bytes
/// recovered", naming only the counts that are not zero.
std::string FormatRepairSummary(const RepairTally& tally);

/// Reads the damaged areas of a finished copy again and writes what it gets in place: the copy's
/// map (TARGET.vxmap) says which areas those are, and follows every read, so that a stopped or
/// crashed repair goes on where it was. The copy keeps its modification and access times. A map
/// that ends with nothing damaged is removed: the copy is whole.
class DamageRepair {
  public:
    struct Hooks {
        std::function<bool()> keepGoing;                   ///< asked after every read
        std::function<void(const std::string&)> report;    ///< a report line
        std::function<void(const std::string&)> status;    ///< what the repair does now
        std::function<void(std::int64_t bytes)> recovered; ///< after every read that saved data
    };

    DamageRepair(BlockIo& io, RescueSettings settings, Hooks hooks);

    /// Trims, scrapes and retries the damaged areas from the source the map names, when that
    /// source is still the file the copy was made from.
    RepairResult retry(const std::string& target);
    /// Reads the damaged areas from `other`, a second copy of the same data as `source`: `source`
    /// must be the file the copy was made from, and `other` must agree with the target's good
    /// areas wherever they are compared.
    RepairResult fill(const std::string& other, const std::string& source, const std::string& target);

  private:
    struct Job;
    RepairResult run(Job& job);
    RepairResult readAgain(const Job& job, RescueMap& map, int from, int target);
    /// Reports why the repair of `job` ends as `end`; `unread` names the file that could not be read
    /// (NoSource; default: the file the damaged areas are read from).
    RepairResult fail(const Job& job, RepairEnd end, int error = 0, const std::string& unread = {});
    void report(const std::string& line) const;

    BlockIo& m_io;
    RescueSettings m_settings;
    Hooks m_hooks;
};

} // namespace vxn
