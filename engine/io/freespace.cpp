#include "engine/io/freespace.h"

#include "engine/io/paths.h"

#include <sys/statvfs.h>

namespace vxn {

std::optional<std::int64_t> FreeBytesFor(const std::string& path) {
    const std::string folder = FolderOf(path);
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) != 0 || fs.f_blocks == 0)
        return std::nullopt;
    return std::int64_t(fs.f_bavail) * std::int64_t(fs.f_frsize);
}

} // namespace vxn
