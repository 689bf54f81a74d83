#pragma once

#include <cerrno>
#include <cstddef>
#include <sys/types.h>

namespace vxn {

/// Repeats a positioned read or write until `count` bytes moved, the call moved nothing (end of
/// file, a full disk) or it failed; EINTR is retried. `call(done)` moves the bytes from `done` on.
/// Returns the bytes moved; `error` gets the errno of a call that failed.
template <typename Call> std::size_t MoveAll(std::size_t count, int& error, Call call) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = call(done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n < 0)
                error = errno;
            break;
        }
    }
    return done;
}

} // namespace vxn
