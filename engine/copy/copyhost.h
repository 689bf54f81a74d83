#pragma once

#include "engine/copy/conflictrule.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vxn {

/// Identity of a copy-list entry. Entries are named by identity, never by row, so that entries
/// removed while a batch runs can never make the copy touch the wrong one. 0 names no entry.
using EntryId = std::uint64_t;
inline constexpr EntryId kNoEntry = 0;

/// A checked entry of the copy list, as the batch meets it.
struct ListEntry {
    EntryId id = kNoEntry;
    std::string source;
    /// The target a copy of it started with (kept in the journal): the copy continues there. Empty:
    /// the batch's target folder + the source's name.
    std::string target;
};

/// What the conflict question shows.
struct ConflictQuestion {
    std::string sourcePath;
    std::string partialPath;
    std::int64_t sourceSize = -1;
    std::int64_t partialSize = -1;
    /// Modification times, seconds since the epoch; -1 when unknown.
    std::int64_t sourceModified = -1;
    std::int64_t partialModified = -1;
    /// True when the existing file is an unfinished copy (the partial file), false for a target.
    bool partialIsUnfinished = false;
    /// Not empty when the existing file is not the start of this source: Resume is not offered, and
    /// this says why.
    std::string resumeRefusal;
};

/// Everything the engine needs from its surroundings: the window, the command line, or a test.
///
/// The copy of one file may run on a worker thread: a host whose list or widgets live on another
/// thread must pass these calls on to it. `askConflict` waits for the answer.
class CopyHost {
  public:
    virtual ~CopyHost() = default;

    /// A report line was added (`line` is the time-stamped form); the status line shows `message`.
    virtual void reportLine(const std::string& message, const std::string& line) = 0;
    /// The status line shows `text` (not a report line: "Please wait...", the speed).
    virtual void showStatus(const std::string& text) { (void)text; }
    virtual void setProgressVisible(bool visible) { (void)visible; }
    virtual void setProgressWidth(std::int64_t pixels) { (void)pixels; }
    /// The tray tip of a running copy: "path - N %".
    virtual void refreshTrayTip(const std::string& tip) { (void)tip; }
    /// Asks what to do about an existing target or partial file. Closing without an answer is Skip.
    virtual ConflictAnswer askConflict(const ConflictQuestion& question) = 0;

    /// The first checked entry of the copy list, from the top.
    virtual std::optional<ListEntry> firstCheckedEntry() = 0;
    virtual void uncheckEntry(EntryId id) = 0;
    virtual void removeEntry(EntryId id) = 0;
    /// The batch chose `target` for the entry's copy (and recorded it in the journal): a later batch
    /// continues the copy there.
    virtual void setEntryTarget(EntryId id, const std::string& target) {
        (void)id;
        (void)target;
    }
    /// How many checked entries the list holds (the batch's files still pending when it ends).
    virtual std::int64_t checkedEntryCount() { return 0; }
    /// Every checked entry, from the top: what a batch sets out to copy, counted once at its start.
    /// A host that cannot list them leaves the batch to count the files as it meets them.
    virtual std::vector<ListEntry> checkedEntries() { return {}; }

    /// A turn of the event loop: a point where the copy looks at its stop flag.
    virtual void yieldTurn() {}
};

} // namespace vxn
