#pragma once

#include "engine/copy/copyprogress.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace vxn {

/// How far a whole batch has come: files and bytes done of what it set out to copy, and the time
/// left. The batch counts, the 500 ms tick reads, and the two may run on different threads, so every
/// counter is atomic or under a lock. Times come from the caller (a test's clock).
///
/// The time left counts a cost per file as well as per byte: each file copied is timed, from the end
/// of the one before it, and a straight line through those times and sizes gives both. Many small
/// files then cost what their opening, closing and naming take, which their bytes alone do not tell.
/// Files skipped or failed are not timed. Until the copied files' sizes differ enough to tell the
/// two costs apart, the time left goes by the batch's average speed in bytes.
class BatchProgress {
  public:
    /// What the tick shows.
    struct Snapshot {
        std::int64_t file = 0; ///< the file being copied (from 1), or the files done between files
        std::int64_t filesDone = 0;
        std::int64_t totalFiles = 0;
        std::int64_t bytes = 0; ///< finished files' sizes plus the current file's progress
        std::int64_t totalBytes = 0;
        std::int64_t secondsLeft = -1; ///< -1 while there is nothing to go by yet
    };

    /// Before this much of a batch has passed, its average speed says too little to show a time.
    static constexpr std::chrono::seconds kQuietStart{5};

    /// A batch of `files` files holding `bytes` bytes begins `now`.
    void begin(std::int64_t files, std::int64_t bytes, Clock::time_point now);
    /// The batch has ended: nothing more to show.
    void end();
    bool active() const { return m_active.load(); }

    /// A file the batch had not counted at its start (one added to the list while it runs).
    void addFile(std::int64_t bytes);
    /// The batch starts on a file of `bytes` bytes.
    void startFile(std::int64_t bytes);
    /// The batch is done with a file of `bytes` bytes at `now`: `copied`, or skipped or failed.
    void fileFinished(std::int64_t bytes, bool copied, Clock::time_point now);
    /// Bytes the copy moved: the batch's average speed is these over the time since it began.
    void addMoved(std::int64_t bytes) { m_moved += bytes; }
    /// From `now` on the batch waits (for a share that stopped answering, or paused): its clock
    /// stands still, so that the wait counts neither against its speed nor in the time left. Waits
    /// may overlap (a pause during a wait for a share); the clock runs again when the last ends.
    void pauseClock(Clock::time_point now);
    /// A wait is over at `now`.
    void resumeClock(Clock::time_point now);

    std::int64_t filesDone() const { return m_filesDone.load(); }
    std::int64_t totalFiles() const { return m_totalFiles.load(); }
    std::int64_t bytesDone() const { return m_bytesDone.load(); }
    std::int64_t totalBytes() const { return m_totalBytes.load(); }

    /// The counts at `now`, with `currentBytes` of the file in progress done (at most its size).
    Snapshot snapshot(std::int64_t currentBytes, Clock::time_point now) const;

  private:
    /// The clock's time at `now` since the batch began, without its waits (m_clockMutex held).
    Clock::duration runningTime(Clock::time_point now) const;
    /// Seconds left by the cost per file and per byte; -1 until the files timed can tell them.
    double secondsLeftByFiles(std::int64_t filesLeft, std::int64_t bytesLeft) const;

    std::atomic<bool> m_active{false};
    std::atomic<std::int64_t> m_totalFiles{0};
    std::atomic<std::int64_t> m_totalBytes{0};
    std::atomic<std::int64_t> m_filesDone{0};
    std::atomic<std::int64_t> m_bytesDone{0};
    std::atomic<std::int64_t> m_currentSize{-1}; ///< -1 between files
    std::atomic<std::int64_t> m_moved{0};
    mutable std::mutex m_clockMutex; ///< for the clock and the files' times below
    Clock::time_point m_begin{};
    int m_waits = 0;                   ///< waits under way; the clock stands still while any is
    Clock::time_point m_pausedSince{}; ///< when the first of them began
    Clock::duration m_pausedFor{};     ///< the waits that are over
    Clock::duration m_lastFileEnd{};   ///< the running time when the last file was done with
    // The copied files' sizes x (bytes) and times y (seconds): the sums of a least-squares line.
    struct FileTimes {
        double n = 0, x = 0, y = 0, xx = 0, xy = 0;
    } m_timed;
};

/// "2,999": whole numbers grouped by threes, with "," (or "." where the decimal separator is ",").
std::string FormatCount(std::int64_t n, const std::string& decimalSeparator);
/// "512 bytes", "12.3 KB", "1.2 GB", "8.0 GB": one decimal from KB on, units of 1024.
std::string FormatSize(std::int64_t bytes, const std::string& decimalSeparator);
/// "45 s", "3 min", "2 h 5 min".
std::string FormatDuration(std::int64_t seconds);
/// The status line's overall part: "file 12 of 2,999, 1.2 GB of 8.0 GB (15 %), 3 min left".
std::string FormatBatchProgress(const BatchProgress::Snapshot& progress, const std::string& decimalSeparator);
/// The same without the sizes, where room is short: "file 12 of 2,999 (15 %), 3 min left".
std::string FormatBatchProgressShort(const BatchProgress::Snapshot& progress,
                                     const std::string& decimalSeparator);
/// The percentage of the batch done: by bytes, or by files where the files hold no bytes.
std::int64_t BatchPercent(const BatchProgress::Snapshot& progress);

} // namespace vxn
