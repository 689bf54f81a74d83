#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "journalrecord.h"

namespace vxn {

/// The persisted list of pending copies ("transact.vxn"): one entry per source on the copy list, with
/// the target its copy was started with (empty until then).
///
/// Every change is a read-modify-write of the whole file under an advisory lock on a lock file beside
/// it, and every save replaces the file atomically (temporary file, fdatasync, rename), so other
/// running instances never see a half-written journal and a crash never leaves it empty.
///
/// Changes made while write-behind is on are queued as operations and applied together, at most one
/// save per `flushIfDue()` interval; `flush()` writes them at once. All methods are thread-safe.
class Journal {
public:
    explicit Journal(std::string path);
    ~Journal();

    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    const std::string& path() const { return m_path; }

    /// Reads the file (creating it empty when missing) and returns its entries in order. An
    /// unreadable or damaged file gives what can be read soundly, possibly nothing.
    JournalRecord JournalLoad();

    /// Adds `source`, or fills in the empty target of its entry. An entry that has a target keeps it.
    /// Written behind while write-behind is on (a batch's per-file update).
    void JournalAdd(const std::string& source, const std::string& target);
    /// Adds many sources with an empty target in one save, at once even during write-behind: what
    /// the user adds to the list is on disk when this returns.
    void JournalAddSources(const std::vector<std::string>& sources);
    /// Removes the entry of `source`; an empty or unknown source writes nothing. Written behind while
    /// write-behind is on (the copy of a file is done).
    void JournalRemove(const std::string& source);
    /// Removes many sources in one save, at once.
    void JournalRemoveSources(const std::vector<std::string>& sources);
    /// Empties the journal on disk (keeps the reserved field).
    void JournalClearAndSave();

    /// While on, JournalAdd/JournalRemove queue their change instead of saving at once.
    void setWriteBehind(bool on);
    /// Writes queued changes when the oldest is a second old or more. Call it from a periodic tick.
    void flushIfDue();
    /// Writes queued changes now.
    void flush();

    /// Number of queued changes not on disk yet.
    std::size_t pendingCount() const;

private:
    struct Change {
        enum class Kind { Add, Remove, Clear } kind;
        std::string source;
        std::string target;
    };

    void submit(std::vector<Change> changes, bool deferred);
    void applyLocked(const std::vector<Change>& changes);

    std::string m_path;
    mutable std::mutex m_mutex;
    std::atomic<bool> m_writeBehind{false};
    std::vector<Change> m_pending;
    std::chrono::steady_clock::time_point m_oldestPending;
};

/// The journal's default location: $XDG_DATA_HOME/VxN/transact.vxn (~/.local/share/VxN/ when unset);
/// the folder is created when missing.
std::string DefaultJournalPath();

} // namespace vxn
