#include "engine/io/lockedfile.h"

#include "engine/io/paths.h"
#include "engine/io/writeall.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vxn {

FileLock::FileLock(const std::string& lockPath)
    : m_fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (!m_fd)
        return; // without a lock file (read-only folder) work goes on unlocked rather than not at all
    struct flock request {};
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    int rc;
    do
        rc = ::fcntl(m_fd.get(), F_OFD_SETLKW, &request);
    while (rc < 0 && errno == EINTR);
    m_held = rc == 0;
}

int CommitTempFile(UniqueFd& file, const std::string& temp, const std::string& path, const void* data,
                   std::size_t size) {
    // The first failure is the one worth telling.
    int error = WriteAll(file.get(), data, size);
    if (!error && ::fdatasync(file.get()) != 0)
        error = errno;
    if (file.close() != 0 && !error)
        error = errno;
    if (!error && ::rename(temp.c_str(), path.c_str()) != 0)
        error = errno;
    if (error)
        ::unlink(temp.c_str());
    return error;
}

bool ReplaceFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::string temp = path + ".XXXXXX";
    UniqueFd file(::mkostemp(temp.data(), O_CLOEXEC)); // made 0600, private
    if (!file)
        return false;
    if (const int error = CommitTempFile(file, temp, path, bytes.data(), bytes.size())) {
        errno = error;
        return false;
    }
    // The new content is in place either way; a folder that cannot be synced (some file systems
    // refuse fsync on folders) only makes the rename less certain to outlive a crash.
    SyncFolderOf(path);
    return true;
}

bool SyncFolderOf(const std::string& path) {
    UniqueFd folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return false;
    int rc;
    do
        rc = ::fsync(folder.get());
    while (rc < 0 && errno == EINTR);
    const int error = errno;
    folder.reset(); // a close must not change the errno the caller gets
    errno = error;
    // File systems that cannot sync folders at all count as synced: there is nothing more to be had.
    return rc == 0 || error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

} // namespace vxn
