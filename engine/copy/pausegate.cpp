#include "engine/copy/pausegate.h"

#include <chrono>

namespace vxn {

void PauseGate::pause() {
    std::lock_guard guard(m_mutex);
    m_paused = true;
}

void PauseGate::resume() {
    {
        std::lock_guard guard(m_mutex);
        m_paused = false;
    }
    m_changed.notify_all();
}

void PauseGate::wake() {
    // Under the lock, so that a copy between its look at the flags and its wait cannot miss it.
    { std::lock_guard guard(m_mutex); }
    m_changed.notify_all();
}

bool PauseGate::waitWhilePaused(const std::atomic<bool>& stop) {
    if (!m_paused.load())
        return !stop.load();
    std::unique_lock lock(m_mutex);
    m_holding = true;
    // A timeout too, because a stop may be set from a signal handler, which cannot notify.
    while (m_paused.load() && !stop.load())
        m_changed.wait_for(lock, std::chrono::milliseconds(200));
    m_holding = false;
    return !stop.load();
}

} // namespace vxn
