#pragma once

#include "engine/io/blockio.h"

#include <cerrno>
#include <cstdint>
#include <set>
#include <utility>

namespace vxn::test {

/// Block I/O that behaves like a disk with bad sectors and a size limit: a read that reaches an
/// unreadable byte range returns what lies before it, and a read starting inside it fails with
/// EIO; writes beyond `writeLimit` fail with ENOSPC after writing what fits. In-kernel copies
/// fail as a whole when they touch a bad range or pass the limit, as the kernel's do.
class FaultyIo : public BlockIo {
  public:
    void addBadRange(std::int64_t begin, std::int64_t end) { m_bad.insert({begin, end}); }
    void clearBadRanges() { m_bad.clear(); }
    void setWriteLimit(std::int64_t limit) { m_writeLimit = limit; }
    void disableCopyRange() { m_copyRange = false; }
    /// The error a bad range gives: EIO for a bad sector, ENOTCONN or ENODEV for a mount that died.
    void setReadError(int error) { m_readError = error; }
    /// The bad ranges fail this many reads in all, then read well (a share that comes back);
    /// -1 (the default): they always fail.
    void setFailures(int count) { m_failuresLeft = count; }
    /// Reads of [begin, end) give zeros as if they were data: the pages a dying connection left
    /// short, which a FUSE mount can hand out as read. Only reads through pread() do so
    /// (disableCopyRange()); clearMadeUp() ends it.
    void addMadeUpRange(std::int64_t begin, std::int64_t end) { m_madeUp.insert({begin, end}); }
    void clearMadeUp() { m_madeUp.clear(); }
    /// The source counts as lying on a network file system.
    void setNetwork(bool on) { m_network = on; }
    bool onNetworkFileSystem(std::uint64_t) override { return m_network; }

    ssize_t pread(int fd, void* buffer, std::size_t count, std::int64_t offset) override;
    ssize_t pwrite(int fd, const void* buffer, std::size_t count, std::int64_t offset) override;
    ssize_t copyRange(int in, std::int64_t inOffset, int out, std::int64_t outOffset,
                      std::size_t count) override;

    int copyRangeCalls = 0;
    int preadCalls = 0;

  private:
    /// The first bad byte in [offset, offset + count), or -1.
    std::int64_t firstBad(std::int64_t offset, std::size_t count);

    std::set<std::pair<std::int64_t, std::int64_t>> m_bad;
    std::set<std::pair<std::int64_t, std::int64_t>> m_madeUp;
    std::int64_t m_writeLimit = -1;
    bool m_copyRange = true;
    int m_readError = EIO;
    int m_failuresLeft = -1;
    bool m_network = false;
};

} // namespace vxn::test
