#pragma once

#include "engine/io/blockio.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <map>
#include <thread>
#include <unistd.h>

namespace vxn::test {

/// Block I/O over a real source file whose sectors fail as those of a failing disk do, each its own
/// way. A read fails whole (EIO) when one sector it touches fails this time.
class SectorIo : public BlockIo {
  public:
    struct Sector {
        int failFirst = -1;                ///< fails this many reads, then reads well; -1: fails always
        bool onlyInLongReads = false;      ///< fails only in reads longer than longRead
        std::chrono::milliseconds time{0}; ///< how long a read of it takes
        int reads = 0;
    };
    explicit SectorIo(std::int64_t sectorSize) : m_sectorSize(sectorSize) {}

    void failAlways(std::int64_t begin, std::int64_t end) { add(begin, end, Sector{}); }
    void failFirst(std::int64_t begin, std::int64_t end, int reads) { add(begin, end, Sector{reads}); }
    void failInLongReads(std::int64_t begin, std::int64_t end) { add(begin, end, Sector{-1, true}); }
    /// Sectors that always read well, each read taking `time`.
    void slow(std::int64_t begin, std::int64_t end, std::chrono::milliseconds time) {
        add(begin, end, Sector{0, false, time});
    }
    /// Every failing sector's reads take `time`.
    void setFailTime(std::chrono::milliseconds time) {
        for (auto& [at, sector] : m_sectors)
            if (sector.failFirst != 0)
                sector.time = time;
    }
    std::int64_t longRead = 4096;
    int failedReads = 0;
    int reads = 0;

    ssize_t pread(int fd, void* buffer, std::size_t count, std::int64_t offset) override {
        ++reads;
        bool failed = false;
        std::chrono::milliseconds wait{0};
        auto at = m_sectors.lower_bound(offset / m_sectorSize * m_sectorSize);
        for (; at != m_sectors.end() && at->first < offset + std::int64_t(count); ++at) {
            Sector& s = at->second;
            if (s.onlyInLongReads && std::int64_t(count) <= longRead)
                continue;
            ++s.reads;
            wait = std::max(wait, s.time);
            if (s.failFirst < 0 || s.reads <= s.failFirst)
                failed = true;
        }
        std::this_thread::sleep_for(wait);
        if (failed) {
            ++failedReads;
            errno = EIO;
            return -1;
        }
        return ::pread(fd, buffer, count, offset);
    }

  private:
    void add(std::int64_t begin, std::int64_t end, Sector sector) {
        for (std::int64_t at = begin / m_sectorSize * m_sectorSize; at < end; at += m_sectorSize)
            m_sectors[at] = sector;
    }
    std::int64_t m_sectorSize;
    std::map<std::int64_t, Sector> m_sectors;
};

} // namespace vxn::test
