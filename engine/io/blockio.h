#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace vxn {

/// The data calls of a copy: positioned reads and writes, and an in-kernel copy of a range. A
/// seam, so that tests can make chosen reads fail as a failing disk would (EIO) or make a disk fill
/// up (ENOSPC). Each call returns what the system call returns; the error is in errno.
class BlockIo {
  public:
    virtual ~BlockIo() = default;
    virtual ssize_t pread(int fd, void* buffer, std::size_t count, std::int64_t offset);
    virtual ssize_t pwrite(int fd, const void* buffer, std::size_t count, std::int64_t offset);
    /// copy_file_range from `in` at `inOffset` to `out` at `outOffset`.
    virtual ssize_t copyRange(int in, std::int64_t inOffset, int out, std::int64_t outOffset,
                              std::size_t count);
    /// Whether the file system `device` (st_dev) is a network one, where a failed read is a lost
    /// connection rather than a bad sector (see IsNetworkMountType).
    virtual bool onNetworkFileSystem(std::uint64_t device);
};

/// The real calls.
BlockIo& SystemBlockIo();

} // namespace vxn
