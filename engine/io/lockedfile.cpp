#include "engine/io/lockedfile.h"

#include "engine/io/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vxn {

FileLock::FileLock(const std::string& lockPath) {
    m_fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return; // without a lock file (read-only folder) work goes on unlocked rather than not at all
    struct flock request {};
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    int rc;
    do
        rc = ::fcntl(m_fd, F_OFD_SETLKW, &request);
    while (rc < 0 && errno == EINTR);
    m_held = rc == 0;
}

FileLock::~FileLock() {
    closeQuietly(m_fd); // closing the description releases its lock
}

bool ReplaceFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    int error = 0; // the first failure is the one worth telling (mkostemp made the file 0600, private)
    std::size_t done = 0;
    while (!error && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = n < 0 ? errno : ENOSPC;
        else
            done += static_cast<std::size_t>(n);
    }
    if (!error && ::fdatasync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temp.c_str(), path.c_str()) != 0)
        error = errno;
    if (error) {
        ::unlink(temp.c_str());
        errno = error;
        return false;
    }
    // The new content is in place either way; a folder that cannot be synced (some file systems
    // refuse fsync on folders) only makes the rename less certain to outlive a crash.
    SyncFolderOf(path);
    return true;
}

bool SyncFolderOf(const std::string& path) {
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int rc;
    do
        rc = ::fsync(fd);
    while (rc < 0 && errno == EINTR);
    const int error = errno;
    ::close(fd);
    errno = error;
    return rc == 0;
}

void closeQuietly(int fd) {
    if (fd >= 0)
        ::close(fd);
}

} // namespace vxn
