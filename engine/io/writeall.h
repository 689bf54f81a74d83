#pragma once

#include "engine/io/ioresult.h"

#include <cstddef>

namespace vxn {

/// Writes all `size` bytes to `fd` at its current position, retrying short writes and EINTR.
/// Fails with the errno of the failure (ENOSPC when a write moved nothing).
IoResult WriteAll(int fd, const void* data, std::size_t size);

} // namespace vxn
