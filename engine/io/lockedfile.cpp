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

IoResult CommitTempFile(UniqueFd& file, const std::string& temp, const std::string& path, const void* data,
                        std::size_t size) {
    // The first failure is the one worth telling.
    IoResult result = WriteAll(file.get(), data, size);
    if (result && ::fdatasync(file.get()) != 0)
        result = IoResult::FromErrno();
    if (file.close() != 0 && result)
        result = IoResult::FromErrno();
    if (result && ::rename(temp.c_str(), path.c_str()) != 0)
        result = IoResult::FromErrno();
    if (!result)
        ::unlink(temp.c_str());
    return result;
}

IoResult ReplaceFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::string temp = path + ".XXXXXX";
    UniqueFd file(::mkostemp(temp.data(), O_CLOEXEC)); // made 0600, private
    if (!file)
        return IoResult::FromErrno();
    if (const IoResult committed = CommitTempFile(file, temp, path, bytes.data(), bytes.size()); !committed)
        return committed;
    // The new content is in place either way; a folder that cannot be synced (some file systems
    // refuse fsync on folders) only makes the rename less certain to outlive a crash.
    (void)SyncFolderOf(path);
    return {};
}

IoResult SyncFolderOf(const std::string& path) {
    UniqueFd folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return IoResult::FromErrno();
    int rc;
    do
        rc = ::fsync(folder.get());
    while (rc < 0 && errno == EINTR);
    const int error = errno;
    // File systems that cannot sync folders at all count as synced: there is nothing more to be had.
    if (rc == 0 || error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS)
        return {};
    return IoResult::Failed(error);
}

} // namespace vxn
