#pragma once

#include "engine/queue/fileoutcome.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vxn {

/// Identity of a queue entry. Entries are named by identity, never by row, so that entries removed
/// while a batch runs can never make the copy touch the wrong one. Ids are never reused; 0 names no
/// entry.
using EntryId = std::uint64_t;
inline constexpr EntryId kNoEntry = 0;

/// How an entry's last copy ended, as the entry keeps it: a long list holds one for every entry tried.
struct EntryOutcome {
    CopyEnd end = CopyEnd::Stopped;
    CopyFailure why = CopyFailure::None;
    int error = 0; ///< the system's errno behind a failure, 0 when none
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
    /// How its last copy in this run of the program ended; nothing while it was not tried.
    std::optional<EntryOutcome> lastOutcome;
};

} // namespace vxn
