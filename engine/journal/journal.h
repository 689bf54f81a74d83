#pragma once

#include "engine/journal/journalrecord.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vxn {

/// The largest journal file read by default. The format itself holds up to 2,147,483,647 entries (a
/// signed 32-bit count) of two paths of at most kJournalTextMax bytes each, a file of about 256 TiB,
/// but a read holds the whole file and its entries in memory: at this size, some two million pending
/// copies of 60-byte paths, about 800 MiB at the peak of a load (measured).
constexpr std::size_t kJournalMaxFileBytes = std::size_t{256} << 20;

/// Write-behind saves write at most about this many bytes of journal a second: a save of a larger
/// journal than this waits longer than the usual second. A save reads, decodes and writes the whole
/// file, some 15 ms a MiB on the 2-core development machine (bench/journal_bench --ticked), so saving
/// takes about 3 % of a batch's time at most, however many files the batch and the journal hold.
constexpr std::size_t kJournalWriteBehindRate = std::size_t{2} << 20;

/// How a journal is made; the defaults are the program's own.
struct JournalOptions {
    /// A file larger than this is not read, nor replaced (see Journal), and no save writes one.
    std::size_t maxFileBytes = kJournalMaxFileBytes;
    /// The clock that write-behind delays are measured with; empty: std::chrono::steady_clock.
    std::function<std::chrono::steady_clock::time_point()> clock;
};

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
/// With the background writer on, no change waits for the disk: each is queued, and a thread of the
/// journal's own applies everything queued in one save, so that callers on a window's thread never
/// wait for a save and a burst of changes costs one or two saves. Changes are written in the order
/// they were made, and `flush()` waits until what was queued before it has been written. Before a
/// batch's per-file update is queued, what the user's operations queued is on disk (or its save
/// failed), so no copy starts on an entry the file does not hold yet.
///
/// Nothing in it is ever dropped silently. A save that fails keeps its changes queued, in order, for
/// the next flush or change. A file that cannot be decoded soundly is kept beside the journal under a
/// new name ("transact.vxn.damaged-YYYYMMDD-HHMMSS") and what could be read is saved afresh; a file
/// that can be neither read nor set aside, or that is no regular file, is never replaced. Nor is a
/// file larger than JournalOptions::maxFileBytes: it is not read (the load gives no entries), every
/// entry stays in it as it is, and changes stay queued; no save writes a file that large either. Each
/// such event is told once, in plain words, through the problem handler.
class Journal {
  public:
    /// Receives a message for the user about the journal. Called from the thread whose operation met
    /// the problem (with the background writer on: that thread, for the saves it makes), never while
    /// the journal's own mutexes are held, so it may call back into the journal.
    using ProblemHandler = std::function<void(const std::string& message)>;

    explicit Journal(std::string path, JournalOptions options = {});
    ~Journal();

    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    const std::string& path() const { return m_path; }

    /// Sets where problems are told (a failed save, a damaged or unreadable file, a refused path).
    /// Without one they go to standard error. Thread-safe. The destructor's final flush may still
    /// tell: what the handler uses must outlive the journal.
    void setProblemHandler(ProblemHandler handler);

    /// Reads the file (creating it empty when missing) and returns its entries in order; changes still
    /// queued behind are not in it (with the background writer on, the others are written first). Removes
    /// temporary files that interrupted saves left beside it. A damaged or unreadable file is set aside and
    /// what could be read soundly (from an unreadable one: nothing) is saved afresh and returned with
    /// `intact` false; when it cannot be set aside it stays as it is, and the result is the same.
    JournalRecord journalLoad();

    /// Adds `source`, or fills in the empty target of its entry. An entry that has a target keeps it.
    /// Written behind while write-behind is on (a batch's per-file update; with the background writer
    /// on, it first waits for what the user's operations queued to be written). Sources compare as
    /// exact bytes. Returns false, telling the problem handler, when `source` or `target` is longer than
    /// the format can hold (kJournalTextMax bytes); nothing is changed then.
    bool journalAdd(const std::string& source, const std::string& target);
    /// Adds many sources with an empty target in one save, at once even during write-behind: what
    /// the user adds to the list is on disk when this returns (unless the save fails and is retried).
    /// Sources too long for the format are left out, each told to the problem handler.
    void journalAddSources(std::vector<std::string> sources);
    /// As journalAdd, but replaces a target the entry holds, keeping the entry in its place: a copy
    /// whose recorded target held nothing to continue goes elsewhere.
    bool journalRebind(const std::string& source, const std::string& target);
    /// Removes the entry of `source`; an empty or unknown source writes nothing. Written behind while
    /// write-behind is on (the copy of a file is done).
    void journalRemove(const std::string& source);
    /// Removes many sources in one save, at once.
    void journalRemoveSources(const std::vector<std::string>& sources);
    /// Empties the journal on disk (keeps the reserved field).
    void journalClearAndSave();

    /// While on, journalAdd/journalRemove queue their change instead of saving at once.
    void setWriteBehind(bool on);
    /// Writes queued changes when the oldest is a second old or more (or a second has passed since
    /// their save last failed); for a journal file larger than kJournalWriteBehindRate bytes, when it
    /// is as many seconds old as the file's size over that rate. Call it from a periodic tick.
    void flushIfDue();
    /// Writes queued changes now. With the background writer on, waits until it has written them
    /// (or its save failed: they stay queued, see allSaved()).
    void flush();

    /// Starts (true) or stops (false) the background writer. Stopping writes what is queued first and
    /// waits for the thread; the destructor stops it. Off at first. Not to be called from the problem
    /// handler.
    void setBackgroundWriter(bool on);
    bool backgroundWriter() const;

    /// Number of queued changes not on disk yet (written behind, or waiting for a failed save to be
    /// tried again).
    std::size_t pendingCount() const;
    /// True when every change made so far is on disk: nothing queued, no failed save waiting.
    bool allSaved() const;
    /// How many times this object has written the file.
    std::uint64_t saveCount() const { return m_saves.load(); }

  private:
    struct Change {
        enum class Kind { Add, Rebind, Remove, Clear } kind;
        std::string source;
        std::string target;
    };
    using Problems = std::vector<std::string>;
    struct Opened;

    void submit(std::vector<Change> changes, bool deferred);
    bool addOrRebind(Change::Kind kind, const std::string& source, const std::string& target);
    void flushLocked(Problems& problems);
    bool apply(const std::vector<Change>& changes, bool provesSaving, Problems& problems,
               JournalRecord* loaded = nullptr);
    bool changeLocked(const std::vector<Change>& changes, bool provesSaving, Opened& opened,
                      Problems& problems);
    bool saveLocked(const JournalRecord& record, Opened& opened, Problems& problems);
    Opened openLocked(Problems& problems);
    void keepAsideLocked(bool read, int error, Opened& opened, Problems& problems);
    void failedLocked(std::string message, Problems& problems);
    void tell(const Problems& problems) const;

    // Background writer: a save is asked for; waiting for the save that takes what is queued now.
    void requestSaveLocked();
    void waitForSaveLocked(std::unique_lock<std::mutex>& lock, std::uint64_t save);
    std::chrono::steady_clock::duration writeBehindDelay() const;
    bool onWriterThread() const;
    void writerLoop();

    std::string m_path;
    const std::size_t m_maxFileBytes;
    std::function<std::chrono::steady_clock::time_point()> m_clock;
    // Guards the queue and the writer's state; taken before m_fileMutex, never while holding it.
    mutable std::mutex m_mutex;
    std::atomic<bool> m_writeBehind{false};
    std::vector<Change> m_pending;
    std::chrono::steady_clock::time_point m_oldestPending;

    std::thread m_writer;
    std::atomic<std::thread::id> m_writerId{};
    bool m_writerOn = false; // changes are written by m_writer
    bool m_stopWriter = false;
    bool m_saveRequested = false;
    std::size_t m_inFlight = 0; // changes the writer took and is saving
    std::uint64_t m_savesStarted = 0, m_savesDone = 0;
    // The writer's save that takes the last change to be written at once (not behind).
    std::uint64_t m_urgentSave = 0;
    std::condition_variable m_wakeWriter;
    std::condition_variable m_saveDone;

    // Guards the file's read-modify-write and what it remembers about the file.
    std::mutex m_fileMutex;
    std::atomic<std::uint64_t> m_saves{0};
    // Bytes of the file as last read or written, for the pace of write-behind saves.
    std::atomic<std::size_t> m_fileBytes{0};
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
