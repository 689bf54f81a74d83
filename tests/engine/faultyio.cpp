/*
 * Simulates a failing disk for tests by overriding three BlockIo calls; every request that passes
 * its checks goes on to the real BlockIo call. `firstBad()` finds the first unreadable byte a
 * request touches and spends one failure from the shared budget each time it finds one. `pread()`
 * uses it to fail or shorten a read, then zeroes any made-up range in what was read. `pwrite()`
 * shortens or refuses writes at the write limit. `copyRange()` uses the same two checks but fails
 * the whole copy.
 */
#include "tests/engine/faultyio.h"

#include <algorithm>
#include <cerrno>

namespace vxn::test {

// Scans every bad range for an overlap with [offset, end) and keeps the smallest start. Example:
// bad [100, 200), offset 50, count 100 gives end 150 and returns 100. A budget of 0 reports
// nothing bad. A budget of -1 is never counted down, so it fails forever. Every call that finds a
// bad byte spends one failure, including a pread() that is only shortened by it.
std::int64_t FaultyIo::firstBad(std::int64_t offset, std::size_t count) {
    if (m_failuresLeft == 0)
        return -1;
    std::int64_t first = -1;
    const std::int64_t end = offset + static_cast<std::int64_t>(count);
    for (const auto& [b, e] : m_bad)
        if (b < end && e > offset) {
            const std::int64_t f = std::max(b, offset);
            if (first < 0 || f < first)
                first = f;
        }
    if (first >= 0 && m_failuresLeft > 0)
        --m_failuresLeft;
    return first;
}

ssize_t FaultyIo::pread(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    ++preadCalls;
    const std::int64_t bad = firstBad(offset, count);
    // A bad byte at the very first position leaves nothing to return, so the call fails with the
    // configured errno.
    if (bad == offset) {
        errno = m_readError;
        return -1;
    }
    // Example: offset 50, first bad byte 100, so count becomes 50 and only the readable bytes
    // before the bad range are read.
    if (bad > offset)
        count = static_cast<std::size_t>(bad - offset);
    const ssize_t n = BlockIo::pread(fd, buffer, count, offset);
    if (n > 0)
        for (const auto& [b, e] : m_madeUp) {
            // Overlap of a made-up range with the bytes actually read, [offset, offset + n).
            // Example: range [10, 20), offset 0, n 15 zeroes bytes 10 to 14 of the buffer.
            const std::int64_t from = std::max(b, offset), to = std::min(e, offset + n);
            if (from < to)
                std::fill_n(static_cast<char*>(buffer) + (from - offset), to - from, '\0');
        }
    return n;
}

ssize_t FaultyIo::pwrite(int fd, const void* buffer, std::size_t count, std::int64_t offset) {
    // A limit of -1 means no limit. Example: limit 1000, offset 900, count 200 writes 100 bytes;
    // offset 1000 fails with ENOSPC.
    if (m_writeLimit >= 0 && offset + static_cast<std::int64_t>(count) > m_writeLimit) {
        if (offset >= m_writeLimit) {
            errno = ENOSPC;
            return -1;
        }
        count = static_cast<std::size_t>(m_writeLimit - offset);
    }
    return BlockIo::pwrite(fd, buffer, count, offset);
}

ssize_t FaultyIo::copyRange(int in, std::int64_t inOffset, int out, std::int64_t outOffset,
                            std::size_t count) {
    // The call is counted before any check, so disabled or failing copies still show in
    // copyRangeCalls.
    ++copyRangeCalls;
    if (!m_copyRange) {
        errno = EXDEV;
        return -1;
    }
    // Unlike pread(), any bad byte in the source span fails the whole copy, and this also spends
    // one failure.
    if (firstBad(inOffset, count) >= 0) {
        errno = m_readError;
        return -1;
    }
    // Passing the limit fails with ENOSPC without writing the part that would fit.
    if (m_writeLimit >= 0 && outOffset + static_cast<std::int64_t>(count) > m_writeLimit) {
        errno = ENOSPC;
        return -1;
    }
    return BlockIo::copyRange(in, inOffset, out, outOffset, count);
}

} // namespace vxn::test
