#pragma once

#include <cstdint>
#include <string>

namespace vxn {

/// Identity of a queue entry. Entries are named by identity, never by row, so that entries removed
/// while a batch runs can never make the copy touch the wrong one. Ids are never reused; 0 names no
/// entry.
using EntryId = std::uint64_t;
inline constexpr EntryId kNoEntry = 0;

/// How the last copy of an entry that stays in the queue ended (a complete copy leaves it).
enum class EntryOutcome : std::uint8_t {
    None,    ///< not tried yet in this run of the program
    Skipped, ///< left alone: the user's answer, a folder, a refused name
    Failed,  ///< could not be copied; see the report
    Stopped, ///< stopped part way: the partial file waits for the next Copy
};

/// One source waiting to be copied, as the queue holds it.
struct QueueEntry {
    EntryId id = kNoEntry;
    /// The path's bytes, exactly as the system names the file.
    std::string source;
    /// The target a copy of it started with (kept in the journal): the copy continues there. Empty
    /// while no copy of it has started.
    std::string target;
    /// Checked entries are what the next Copy copies, from the top.
    bool checked = false;
    /// True while the batch copies it.
    bool copying = false;
    EntryOutcome lastOutcome = EntryOutcome::None;
};

} // namespace vxn
