#include "resizer/core/measurefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace resizer {

std::int64_t MeasureFile(const std::string& path) {
    if (path.empty())
        return -1;
    // Look before opening: opening a device or a pipe can block or have side effects (a tape rewinds).
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    // The open is the readability test; permission bits alone miss ACLs and read-only mounts.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    const bool measured = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return measured ? static_cast<std::int64_t>(info.st_size) : -1;
}

} // namespace resizer
