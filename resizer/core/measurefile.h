#pragma once

#include <cstdint>
#include <string>

namespace resizer {

// Size in bytes of the regular file at `path` that this user can open for reading; -1 when there is no
// such file (missing, no access, a folder, a device or a pipe). 64-bit, so files beyond 2 GiB are
// measured exactly.
std::int64_t MeasureFile(const std::string& path);

} // namespace resizer
