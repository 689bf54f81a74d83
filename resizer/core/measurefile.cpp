#include "resizer/core/measurefile.h"

#include "resizer/core/uniquefd.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace resizer {

std::int64_t MeasureFile(const std::string& path) {
    if (path.empty())
        return -1;
    // Look before opening: opening a device or a pipe can block or have side effects (a tape rewinds).
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    // The open is the readability test; permission bits alone miss ACLs and read-only mounts.
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.isOpen())
        return -1;
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return static_cast<std::int64_t>(info.st_size);
}

} // namespace resizer
