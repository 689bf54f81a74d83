/*
 * Formats the status line's speed and damaged-area text, and keeps the speed limit's byte count
 * for the current window. The copy asks blocksLeftInWindow to size a run, calls consume after it,
 * and blocks in waitWhileFull once the budget is spent; the tick calls openWindow, which clears
 * the count and wakes the copy. setBudget also wakes it, so a lifted limit ends the wait.
 */
#include "engine/copy/copyprogress.h"

#include "engine/copy/batchprogress.h"

#include <cmath>

namespace vxn {

std::string FormatSpeed(std::int64_t bytes, double elapsedSeconds, const std::string& decimalSeparator) {
    // The speed is kept to four decimals before it is cut, so 12.5 computed as 12.4999999 still shows 12.5.
    const double kbps = std::round(static_cast<double>(bytes) / elapsedSeconds / 1024.0 * 10000.0) / 10000.0;
    // The 1e-6 keeps floor from turning 12.5 × 100 into 1249; 150.7 KB/s gives 15000 hundredths,
    // shown as "150".
    std::int64_t hundredths = kbps < 100 ? static_cast<std::int64_t>(std::floor(kbps * 100.0 + 1e-6))
                                         : static_cast<std::int64_t>(std::floor(kbps)) * 100;
    std::string text = std::to_string(hundredths / 100);
    const std::int64_t fraction = hundredths % 100;
    if (fraction != 0) {
        text += decimalSeparator;
        // Fraction 50 writes "5", fraction 5 writes "05": only a trailing zero is dropped.
        text += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0)
            text += static_cast<char>('0' + fraction % 10);
    }
    return text;
}

std::string FormatDamagedArea(const std::string& fileName, std::int64_t position,
                              const std::string& decimalSeparator) {
    return fileName + ": reading damaged area at " + FormatSize(position, decimalSeparator) + "...";
}

void SpeedBudget::setBudget(std::int64_t bytesPerTick) {
    m_budget = bytesPerTick;
    wake();
}

std::int64_t SpeedBudget::blocksLeftInWindow(std::int32_t blockSize) const {
    std::lock_guard guard(m_mutex);
    const std::int64_t left = m_budget.load() - m_windowBytes;
    // An already full window still lets one block move.
    if (left <= 0)
        return 1;
    // Rounded up: 100 bytes left with 64-byte blocks gives 2 blocks, the second passing the
    // budget.
    return (left + blockSize - 1) / blockSize;
}

void SpeedBudget::consume(std::int64_t bytes) {
    std::lock_guard guard(m_mutex);
    m_windowBytes += bytes;
    if (m_windowBytes >= m_budget.load())
        m_windowFull = true;
}

bool SpeedBudget::waitWhileFull(const std::atomic<bool>& stop) {
    std::unique_lock lock(m_mutex);
    // A short timeout, because a stop may be requested from a signal handler, which cannot notify.
    while (m_windowFull && !stop.load() && m_budget.load() > 0)
        m_opened.wait_for(lock, std::chrono::milliseconds(20));
    return !stop.load();
}

void SpeedBudget::openWindow() {
    {
        // Cleared under the lock before the notify, so a woken waiter sees the window open.
        std::lock_guard guard(m_mutex);
        m_windowBytes = 0;
        m_windowFull = false;
    }
    m_opened.notify_all();
}

void SpeedBudget::wake() {
    m_opened.notify_all();
}

bool SpeedBudget::windowFull() const {
    std::lock_guard guard(m_mutex);
    return m_windowFull;
}

} // namespace vxn
