#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace vxn {

/// Pause and Continue for a copy running on another thread. The owner pauses and continues; the
/// copy calls `waitWhilePaused` between blocks, where its files, claims and journal are in step,
/// and stays there until it may go on or is stopped.
class PauseGate {
  public:
    void pause();
    void resume();
    bool paused() const { return m_paused.load(); }
    /// True while the copy waits in `waitWhilePaused`: the pause has taken hold.
    bool holding() const { return m_holding.load(); }

    /// Returns at once when not paused; otherwise waits for `resume` or for `stop`. Returns false
    /// when stopped.
    bool waitWhilePaused(const std::atomic<bool>& stop);
    /// Wakes a waiting copy so that it looks at its stop flag.
    void wake();

  private:
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_holding{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

} // namespace vxn
