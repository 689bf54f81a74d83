#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace vxn {

using Clock = std::chrono::steady_clock;

/// Progress of the current file, shared by the copy (which counts) and the 500 ms tick (which
/// turns the counts into a speed and hands the bytes on). The copy may run on another thread than
/// the tick, so every counter is atomic.
struct CopyProgress {
    std::atomic<std::int64_t> BytesDone{0}; ///< bytes in the partial file, including a resumed part
    std::atomic<std::int64_t> TickBytes{0}; ///< bytes moved since the last tick
    /// Where the copy reads block by block after a failed read (unreadable blocks become zeros);
    /// -1 while it moves at full speed.
    std::atomic<std::int64_t> DamagedAt{-1};
    std::atomic<bool> Waiting{false}; ///< the copy waits for a source whose share stopped answering
    /// A damaged file is read in phases: the status text says which, in place of the speed.
    std::atomic<bool> Rescuing{false};
};

/// The speed shown in the status line: below 100 KB/s cut (not rounded) to two decimals, above
/// that cut to a whole number; written with `decimalSeparator` and without trailing zeros.
std::string FormatSpeed(std::int64_t bytes, double elapsedSeconds, const std::string& decimalSeparator);

/// The status while the copy reads block by block through unreadable blocks:
/// "video.mkv: reading damaged area at 1.2 GB...".
std::string FormatDamagedArea(const std::string& fileName, std::int64_t position,
                              const std::string& decimalSeparator);

/// The speed limit: how many bytes the copy may move per 500 ms window, and the wait for the next
/// window when they are used up. The tick opens windows; the copy consumes them.
class SpeedBudget {
  public:
    /// Bytes per tick (KB/s × 512); 0 or less means no limit.
    void setBudget(std::int64_t bytesPerTick);
    std::int64_t budget() const { return m_budget.load(); }
    bool limited() const { return m_budget.load() > 0; }

    /// How many blocks of `blockSize` may move before the current window is full (at least 1: the
    /// block that reaches the budget is still moved).
    std::int64_t blocksLeftInWindow(std::int32_t blockSize) const;
    /// Counts moved bytes; fills the window when they reach the budget.
    void consume(std::int64_t bytes);
    /// Waits until the tick opens a new window, or `stop` is set. Returns false when stopped.
    bool waitWhileFull(const std::atomic<bool>& stop);
    /// Opens a new window (the tick's job): clears the count and wakes a waiting copy.
    void openWindow();
    /// Wakes a waiting copy so that it looks at its stop flag.
    void wake();

    bool windowFull() const;

  private:
    std::atomic<std::int64_t> m_budget{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_opened;
    std::int64_t m_windowBytes = 0;
    bool m_windowFull = false;
};

} // namespace vxn
