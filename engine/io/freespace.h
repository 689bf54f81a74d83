#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vxn {

/// The space an unprivileged writer can still use on the file system that holds the folder of
/// `path`. Nothing when it cannot be told: the folder is missing, or the file system reports no
/// size at all (some network and FUSE file systems), where a check would refuse every copy.
std::optional<std::int64_t> FreeBytesFor(const std::string& path);

} // namespace vxn
