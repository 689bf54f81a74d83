#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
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
///
/// Nothing in it is ever dropped silently. A save that fails keeps its changes queued, in order, for
/// the next flush or change. A file that cannot be decoded soundly is kept beside the journal under a
/// new name ("transact.vxn.damaged-YYYYMMDD-HHMMSS") and what could be read is saved afresh; a file
/// that can be neither read nor set aside, or that is no regular file, is never replaced. Each such
/// event is told once, in plain words, through the problem handler.
class Journal {
public:
    /// Receives a message for the user about the journal. Called from the thread whose operation met
    /// the problem, never while the journal's own mutex is held, so it may call back into the journal.
    using ProblemHandler = std::function<void(const std::string& message)>;

    explicit Journal(std::string path);
    ~Journal();

    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    const std::string& path() const { return m_path; }

    /// Sets where problems are told (a failed save, a damaged or unreadable file, a refused path).
    /// Without one they go to standard error. Thread-safe. The destructor's final flush may still
    /// tell: what the handler uses must outlive the journal.
    void setProblemHandler(ProblemHandler handler);

    /// Reads the file (creating it empty when missing) and returns its entries in order; changes still
    /// queued are not in it. Removes temporary files that interrupted saves left beside it. A damaged
    /// or unreadable file is set aside and what could be read soundly (from an unreadable one: nothing)
    /// is saved afresh and returned with `intact` false; when it cannot be set aside it stays as it is,
    /// and the result is the same.
    JournalRecord JournalLoad();

    /// Adds `source`, or fills in the empty target of its entry. An entry that has a target keeps it.
    /// Written behind while write-behind is on (a batch's per-file update). Sources compare as exact
    /// bytes. Returns false, telling the problem handler, when `source` or `target` is longer than
    /// the format can hold (kJournalTextMax bytes); nothing is changed then.
    bool JournalAdd(const std::string& source, const std::string& target);
    /// Adds many sources with an empty target in one save, at once even during write-behind: what
    /// the user adds to the list is on disk when this returns (unless the save fails and is retried).
    /// Sources too long for the format are left out, each told to the problem handler.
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
    /// Writes queued changes when the oldest is a second old or more (or a second has passed since
    /// their save last failed). Call it from a periodic tick.
    void flushIfDue();
    /// Writes queued changes now.
    void flush();

    /// Number of queued changes not on disk yet (written behind, or waiting for a failed save to be
    /// tried again).
    std::size_t pendingCount() const;
    /// True when every change made so far is on disk: nothing queued, no failed save waiting.
    bool allSaved() const;

private:
    struct Change {
        enum class Kind { Add, Remove, Clear } kind;
        std::string source;
        std::string target;
    };
    using Problems = std::vector<std::string>;
    struct Opened;

    void submit(std::vector<Change> changes, bool deferred);
    void flushLocked(Problems& problems);
    bool applyLocked(const std::vector<Change>& changes, Problems& problems, JournalRecord* loaded = nullptr);
    Opened openLocked(Problems& problems);
    void failedLocked(std::string message, Problems& problems);
    void tell(const Problems& problems) const;

    std::string m_path;
    mutable std::mutex m_mutex;
    std::atomic<bool> m_writeBehind{false};
    std::vector<Change> m_pending;
    std::chrono::steady_clock::time_point m_oldestPending;
    // A failed save or a file that may not be replaced is told once, until a save succeeds again.
    bool m_failing = false;
    // The damaged file last kept aside by a hard link: met again while its fresh save keeps failing,
    // it is neither linked nor told a second time.
    bool m_asideLinked = false;
    std::uint64_t m_asideDevice = 0, m_asideInode = 0;

    mutable std::mutex m_handlerMutex;
    ProblemHandler m_handler;
};

/// The journal's default location: $XDG_DATA_HOME/VxN/transact.vxn (~/.local/share/VxN/ when unset);
/// the folder is created when missing.
std::string DefaultJournalPath();

} // namespace vxn
