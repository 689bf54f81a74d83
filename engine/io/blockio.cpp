/*
 * Passes each data call straight to its system call, with offsets carried as int64 and cast to
 * off_t.
 */
#include "engine/io/blockio.h"

#include "engine/io/filesystemkind.h"

#include <unistd.h>

namespace vxn {

ssize_t BlockIo::pread(int fd, void* buffer, std::size_t count, std::int64_t offset) {
    return ::pread(fd, buffer, count, static_cast<off_t>(offset));
}

ssize_t BlockIo::pwrite(int fd, const void* buffer, std::size_t count, std::int64_t offset) {
    return ::pwrite(fd, buffer, count, static_cast<off_t>(offset));
}

ssize_t BlockIo::copyRange(int in, std::int64_t inOffset, int out, std::int64_t outOffset,
                           std::size_t count) {
    off_t from = inOffset, to = outOffset;
    // Local offset copies are passed, so neither descriptor's file position moves and the caller's
    // offsets stay unchanged.
    return ::copy_file_range(in, &from, out, &to, count, 0);
}

bool BlockIo::onNetworkFileSystem(std::uint64_t device) {
    return IsNetworkMountType(MountTypeOf(device));
}

BlockIo& SystemBlockIo() {
    static BlockIo io;
    return io;
}

} // namespace vxn
