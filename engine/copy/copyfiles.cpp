#include "engine/copy/copyfiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vxn {
namespace {

bool LockWhole(int fd, short type) {
    struct flock request {};
    request.l_type = type;
    request.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &request) == 0;
}

void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

std::int64_t ModifiedNanoseconds(const struct stat& st) {
    return std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace

CopyFiles::~CopyFiles() {
    closeQuietly();
}

SourceOpenResult CopyFiles::testOpenSource(const std::string& path) {
    CloseFd(m_source);
    m_sourceSize = 0;
    // O_NONBLOCK so that a FIFO given as source cannot hang the copy in open().
    m_source = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (m_source < 0)
        return errno == EACCES || errno == EPERM ? SourceOpenResult::Locked : SourceOpenResult::Unreadable;
    struct stat st {};
    if (::fstat(m_source, &st) != 0 || !S_ISREG(st.st_mode)) {
        CloseFd(m_source);
        return SourceOpenResult::Unreadable;
    }
    if (!LockWhole(m_source, F_RDLCK)) {
        const int error = errno;
        CloseFd(m_source);
        return error == EAGAIN || error == EACCES ? SourceOpenResult::Locked : SourceOpenResult::Unreadable;
    }
    // O_NONBLOCK means nothing for a regular file, so it can stay set. The copy reads the file
    // once, front to back: worth telling the kernel for files that take more than a few reads.
    if (st.st_size >= (1 << 20))
        ::posix_fadvise(m_source, 0, 0, POSIX_FADV_SEQUENTIAL);
    m_sourceSize = st.st_size;
    m_sourcePath = path;
    m_sourceDevice = st.st_dev;
    m_sourceInode = st.st_ino;
    m_sourceModified = ModifiedNanoseconds(st);
    return SourceOpenResult::Ok;
}

bool CopyFiles::sourceChanged() const {
    struct stat st {};
    if (m_source < 0 || ::fstat(m_source, &st) != 0)
        return true;
    if (st.st_size != m_sourceSize || ModifiedNanoseconds(st) != m_sourceModified)
        return true;
    // Replaced: the name now leads to another file. A source deleted after it was read whole is
    // still copied faithfully, so a missing name alone does not count.
    struct stat now {};
    return ::stat(m_sourcePath.c_str(), &now) == 0 &&
           (std::uint64_t(now.st_dev) != m_sourceDevice || std::uint64_t(now.st_ino) != m_sourceInode);
}

bool CopyFiles::sourceGone(int readError) const {
    switch (readError) {
    case ENOTCONN: // a FUSE or network file system whose server went away
    case ENODEV:
    case ENXIO:
    case ESTALE:
        return true;
    case EIO: {
        // EIO is also what one bad sector gives; only a source that can no longer be found or
        // opened is gone.
        struct stat st {};
        if (::stat(m_sourcePath.c_str(), &st) != 0)
            return true;
        const int probe = ::open(m_sourcePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (probe < 0)
            return true;
        ::close(probe);
        return false;
    }
    default:
        return false;
    }
}

bool CopyFiles::openPartial(const std::string& path, bool create) {
    CloseFd(m_partial);
    const int flags = O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | (create ? O_CREAT : 0);
    m_partial = ::open(path.c_str(), flags, 0666);
    if (m_partial < 0)
        return false;
    struct stat st {};
    if (::fstat(m_partial, &st) != 0 || !S_ISREG(st.st_mode) || !LockWhole(m_partial, F_WRLCK)) {
        CloseFd(m_partial);
        return false;
    }
    m_openedSize = m_partialSize = st.st_size;
    m_partialDevice = st.st_dev;
    m_syncedUpTo = 0;
    return true;
}

void CopyFiles::checkpoint(std::int64_t writePosition) {
    if (m_partial < 0)
        return;
    // Bytes beyond the write position (an older, longer partial file) go at the first checkpoint;
    // after that the file never runs ahead of the write position and no cut is needed.
    if (m_partialSize > writePosition && ::ftruncate(m_partial, writePosition) == 0)
        m_partialSize = writePosition;
    if (writePosition > m_partialSize)
        m_partialSize = writePosition;
    // Start write-back of what the checkpoints added; a blocking sync here would cost 3x the copy.
    // Starting it for every 128 KiB checkpoint spends a third of the copy's time submitting small
    // writes in this thread; every 8 MiB keeps the disk busy without that cost. What is left is
    // written by the final sync, and small files are synced in groups.
    constexpr std::int64_t kWriteBackAtLeast = 8 << 20;
    if (writePosition - m_syncedUpTo >= kWriteBackAtLeast) {
        ::sync_file_range(m_partial, m_syncedUpTo, writePosition - m_syncedUpTo, SYNC_FILE_RANGE_WRITE);
        m_syncedUpTo = writePosition;
    }
}

int CopyFiles::closeCopyFiles(std::int64_t writePosition) {
    CloseFd(m_source);
    if (m_partial < 0)
        return 0;
    int error = 0;
    if (::ftruncate(m_partial, writePosition) != 0)
        error = errno;
    if (::fdatasync(m_partial) != 0 && error == 0)
        error = errno;
    if (::close(m_partial) != 0 && error == 0)
        error = errno;
    m_partial = -1;
    return error;
}

int CopyFiles::releasePartial(std::int64_t writePosition) {
    CloseFd(m_source);
    if (m_partial < 0)
        return -1;
    // A complete copy never wrote past its end; only an older, longer file needs the cut.
    if (m_partialSize > writePosition && ::ftruncate(m_partial, writePosition) != 0)
        return -1;
    const int fd = m_partial;
    m_partial = -1;
    return fd;
}

void CopyFiles::closeQuietly() {
    CloseFd(m_source);
    CloseFd(m_partial);
}

} // namespace vxn
