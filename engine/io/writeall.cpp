/*
 * Loops write() until every byte is out, resuming after short writes and retrying interrupted
 * calls.
 */
#include "engine/io/writeall.h"

#include <cerrno>
#include <unistd.h>

namespace vxn {

IoResult WriteAll(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that moves nothing would make no progress, so it fails as ENOSPC.
        if (n <= 0)
            return IoResult::Failed(n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    return {};
}

} // namespace vxn
