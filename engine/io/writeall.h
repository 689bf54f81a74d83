#pragma once

#include <cstddef>

namespace vxn {

/// Writes all `size` bytes to `fd` at its current position, retrying short writes and EINTR.
/// Returns 0, or the errno of the failure (ENOSPC when a write moved nothing).
int WriteAll(int fd, const void* data, std::size_t size);

} // namespace vxn
