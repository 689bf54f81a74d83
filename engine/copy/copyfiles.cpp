#include "engine/copy/copyfiles.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vxn {
namespace {

bool LockWhole(int fd, short type) {
    struct flock request {};
    request.l_type = type;
    request.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &request) == 0;
}

std::int64_t Nanoseconds(const struct timespec& time) {
    return std::int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

std::int64_t ModifiedNanoseconds(const struct stat& st) {
    return Nanoseconds(st.st_mtim);
}

struct timespec TimeOf(std::int64_t ns) {
    return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

} // namespace

SourceOpenResult CopyFiles::testOpenSource(const std::string& path) {
    m_source.reset();
    m_sourceSize = 0;
    m_openError = 0;
    // O_NONBLOCK so that a FIFO given as source cannot hang the copy in open().
    m_source.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!m_source) {
        m_openError = errno;
        return errno == EACCES || errno == EPERM ? SourceOpenResult::Locked : SourceOpenResult::Unreadable;
    }
    struct stat st {};
    const bool stated = ::fstat(m_source.get(), &st) == 0;
    if (!stated || !S_ISREG(st.st_mode)) {
        m_openError = stated ? 0 : errno;
        m_source.reset();
        return SourceOpenResult::Unreadable;
    }
    if (!LockWhole(m_source.get(), F_RDLCK)) {
        const int error = errno;
        m_source.reset();
        return error == EAGAIN || error == EACCES ? SourceOpenResult::Locked : SourceOpenResult::Unreadable;
    }
    // O_NONBLOCK means nothing for a regular file, so it can stay set. The copy reads the file
    // once, front to back: worth telling the kernel for files that take more than a few reads.
    if (st.st_size >= (1 << 20))
        ::posix_fadvise(m_source.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    m_sourceSize = st.st_size;
    m_sourcePath = path;
    m_sourceDevice = st.st_dev;
    m_sourceInode = st.st_ino;
    m_sourceModified = ModifiedNanoseconds(st);
    m_sourceMode = st.st_mode & 07777;
    m_sourceAccessed = Nanoseconds(st.st_atim);
    return SourceOpenResult::Ok;
}

bool CopyFiles::sameSizeAndTime(const struct stat& st) const {
    return st.st_size == m_sourceSize && ModifiedNanoseconds(st) == m_sourceModified;
}

CopyFiles::SourceState CopyFiles::checkSource() const {
    // A share that stopped answering says nothing of its file: it is waited for, not called changed.
    const SourceState lost = m_networkSource ? SourceState::Unreachable : SourceState::Changed;
    if (!m_source)
        return lost;
    // Replaced: the name now leads to another file. A source deleted after it was read whole is
    // still copied faithfully, so a missing name alone does not count.
    struct stat now {};
    const bool named = ::stat(m_sourcePath.c_str(), &now) == 0;
    const int nameError = named ? 0 : errno;
    const bool sameFile =
        named && std::uint64_t(now.st_dev) == m_sourceDevice && std::uint64_t(now.st_ino) == m_sourceInode;
    // A local name that still leads to the open file tells its size and time as the file would.
    if (sameFile && !m_networkSource)
        return sameSizeAndTime(now) ? SourceState::Same : SourceState::Changed;
    struct stat st {};
    if (::fstat(m_source.get(), &st) != 0)
        return lost;
    if (!sameSizeAndTime(st))
        return SourceState::Changed;
    if (!named)
        return nameError == ENOENT || !m_networkSource ? SourceState::Same : SourceState::Unreachable;
    // A share mounted again numbers its files anew (sshfs makes its inodes up): there the file's
    // size and time tell whether the name still leads to the same one.
    if (m_networkSource && !sameFile)
        return sameSizeAndTime(now) ? SourceState::Same : SourceState::Changed;
    return sameFile ? SourceState::Same : SourceState::Changed;
}

CopyFiles::Reopened CopyFiles::reopenSource() {
    struct stat now {};
    if (::stat(m_sourcePath.c_str(), &now) != 0)
        return Reopened::Unreachable;
    if (!sameSizeAndTime(now))
        return Reopened::Changed;
    UniqueFd again(::open(m_sourcePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat opened {};
    if (!again || ::fstat(again.get(), &opened) != 0)
        return Reopened::Unreachable;
    if (!sameSizeAndTime(opened))
        return Reopened::Changed;
    LockWhole(again.get(), F_RDLCK); // a share's server may not take locks; the copy goes on
    m_source = std::move(again);
    // A share mounted again gives its files another device (and sshfs other inodes).
    m_sourceDevice = opened.st_dev;
    m_sourceInode = opened.st_ino;
    return Reopened::Back;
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
        const UniqueFd probe(::open(m_sourcePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        return !probe;
    }
    default:
        return false;
    }
}

SourceStamp CopyFiles::sourceStamp() const {
    return {m_sourceSize, m_sourceModified, m_sourceDevice, m_sourceInode};
}

namespace {

// Makes a new partial file and marks it at once. -1 with errno set when it cannot be made; EEXIST
// when something holds the name. (Made nameless, marked and then linked, no kill could leave it
// unmarked even for the microseconds between the two calls; but on ext4 that cost a fifth of the
// time of a batch of small files. A kill in between leaves an empty file that the next copy
// refuses to take for its own, with a line that names it.)
int CreateMarkedPartial(const std::string& path, const SourceStamp& source) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_CREAT | O_EXCL, 0600);
    if (fd >= 0)
        (void)SetCopyMark(fd, source);
    return fd;
}

} // namespace

IoResult CopyFiles::openPartial(const std::string& path, bool create, std::int64_t durableUpTo,
                                std::uint64_t folderDevice) {
    m_partial.reset();
    // Private until complete: the source may be a file only its owner may read. A resume continues
    // a file that is there; it never makes a new one.
    m_partial.reset(create ? CreateMarkedPartial(path, sourceStamp())
                           : ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
    if (!m_partial)
        return IoResult::FromErrno();
    struct stat st {};
    if (create && folderDevice != 0) {
        // Made here and now by an exclusive create: an empty plain file on its folder's file system.
        st.st_mode = S_IFREG | 0600;
        st.st_dev = dev_t(folderDevice);
        return tookPartial(path, st, durableUpTo);
    }
    const bool examined = ::fstat(m_partial.get(), &st) == 0;
    if (!examined || !S_ISREG(st.st_mode) || (!create && !LockWhole(m_partial.get(), F_WRLCK))) {
        // Not a regular file (a FIFO at the name) is refused as an invalid target.
        const IoResult refused = IoResult::Failed(examined && !S_ISREG(st.st_mode) ? EINVAL : errno);
        m_partial.reset();
        return refused;
    }
    // An unfinished copy made by an older version may be unmarked and readable by others. A mark
    // that cannot be set (no user attributes there) leaves the journal to tell that the file is ours.
    if (!create) {
        if ((st.st_mode & 077) != 0)
            ::fchmod(m_partial.get(), st.st_mode & 0700);
        if (ReadCopyMark(path).state == CopyMark::State::Unmarked)
            (void)SetCopyMark(m_partial.get(), sourceStamp());
    }
    return tookPartial(path, st, durableUpTo);
}

IoResult CopyFiles::tookPartial(const std::string& path, const struct stat& st, std::int64_t durableUpTo) {
    m_openedSize = m_partialSize = st.st_size;
    m_partialDevice = st.st_dev;
    m_syncedUpTo = 0;
    m_durableUpTo = std::min<std::int64_t>(durableUpTo, st.st_size);
    m_partialPath = path;
    return {};
}

IoResult CopyFiles::syncData() {
    if (!m_partial)
        return IoResult::Failed(EBADF);
    return IoResult::DoneOrErrno(::fdatasync(m_partial.get()) == 0);
}

void CopyFiles::checkpoint(std::int64_t writePosition) {
    if (!m_partial)
        return;
    // Bytes beyond the write position (an older, longer partial file) go at the first checkpoint;
    // after that the file never runs ahead of the write position and no cut is needed.
    if (m_partialSize > writePosition && ::ftruncate(m_partial.get(), writePosition) == 0)
        m_partialSize = writePosition;
    if (writePosition > m_partialSize)
        m_partialSize = writePosition;
    // Start write-back of what the checkpoints added; a blocking sync here would cost 3x the copy.
    // Starting it for every 128 KiB checkpoint spends a third of the copy's time submitting small
    // writes in this thread; every 8 MiB keeps the disk busy without that cost. What is left is
    // written by the final sync, and small files are synced in groups.
    constexpr std::int64_t kWriteBackAtLeast = 8 << 20;
    if (writePosition - m_syncedUpTo >= kWriteBackAtLeast) {
        ::sync_file_range(m_partial.get(), m_syncedUpTo, writePosition - m_syncedUpTo, SYNC_FILE_RANGE_WRITE);
        m_syncedUpTo = writePosition;
    }
}

void CopyFiles::cutBack(std::int64_t position) {
    // The last run's bytes are written before a checkpoint counts them: cut whatever the size.
    if (!m_partial)
        return;
    if (::ftruncate(m_partial.get(), position) == 0)
        m_partialSize = position;
    m_syncedUpTo = std::min(m_syncedUpTo, position);
    m_durableUpTo = std::min(m_durableUpTo, position);
}

IoResult GiveTimes(int fd, const FileTimes& times) {
    const struct timespec both[2] = {TimeOf(times.accessedNs), TimeOf(times.modifiedNs)};
    return IoResult::DoneOrErrno(::futimens(fd, both) == 0);
}

bool KeepTimesAfterSync(int fd, const FileTimes& times) {
    // FAT keeps modification times in steps of 2 s; every other file system does better.
    constexpr std::int64_t kTolerance = 2000000000;
    const auto kept = [&] {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return true; // nothing to tell: no word of a lost date
        const std::int64_t off = ModifiedNanoseconds(st) - times.modifiedNs;
        return off <= kTolerance && off >= -kTolerance;
    };
    if (kept())
        return true;
    if (!GiveTimes(fd, times) || ::fsync(fd) != 0)
        return false;
    return kept();
}

IoResult CopyFiles::keepSourceTimesAndMode() {
    if (!m_partial)
        return IoResult::Failed(EBADF);
    IoResult result = GiveTimes(m_partial.get(), sourceTimes());
    m_timesGiven = true;
    // A set-id bit on a copy would hand the copier's rights to whoever runs it.
    if (::fchmod(m_partial.get(), m_sourceMode & ~mode_t(S_ISUID | S_ISGID)) != 0 && result)
        result = IoResult::FromErrno();
    return result;
}

IoResult ReturnToUnfinished(int fd, std::int64_t durableUpTo, const SourceStamp& source) {
    const IoResult cut = IoResult::DoneOrErrno(::ftruncate(fd, durableUpTo) == 0);
    // The rest is worth trying whatever the cut did; the cut is what the caller hears of.
    ::fchmod(fd, 0600);
    (void)SetCopyMark(fd, source);
    ::fsync(fd);
    return cut;
}

IoResult ReturnToUnfinished(const std::string& path, std::int64_t durableUpTo, const SourceStamp& source) {
    const UniqueFd file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
    if (!file)
        return IoResult::FromErrno();
    return ReturnToUnfinished(file.get(), durableUpTo, source);
}

IoResult CopyFiles::syncPartial(std::int64_t writePosition) {
    if (!m_partial)
        return IoResult::Failed(EBADF);
    if (m_partialSize > writePosition && ::ftruncate(m_partial.get(), writePosition) != 0)
        return IoResult::FromErrno();
    m_partialSize = writePosition;
    if (::fdatasync(m_partial.get()) != 0) {
        const IoResult failed = IoResult::FromErrno();
        (void)ReturnToUnfinished(m_partial.get(), m_durableUpTo, sourceStamp());
        return failed;
    }
    m_durableUpTo = writePosition;
    return {};
}

IoResult CopyFiles::closeCopyFiles(std::int64_t writePosition) {
    m_source.reset();
    if (!m_partial)
        return {};
    int error = 0;
    // Cut only when the size is wrong: a cut also moves the modification time on, which may already
    // carry the source's.
    struct stat st {};
    const bool exact = ::fstat(m_partial.get(), &st) == 0 && st.st_size == writePosition;
    if (!exact && ::ftruncate(m_partial.get(), writePosition) != 0)
        error = errno;
    // fsync, not fdatasync: the time and mode given at completion must reach the disk too.
    if (::fsync(m_partial.get()) != 0 && error == 0)
        error = errno;
    if (error != 0)
        (void)ReturnToUnfinished(m_partial.get(), m_durableUpTo, sourceStamp());
    // Some FUSE servers (exfat-fuse) write the cached data only now and move the time on with it.
    else if (m_timesGiven)
        m_dateKept = KeepTimesAfterSync(m_partial.get(), sourceTimes());
    // A close can be the first to report that written data did not reach the disk.
    if (m_partial.close() != 0 && error == 0) {
        error = errno;
        (void)ReturnToUnfinished(m_partialPath, m_durableUpTo, sourceStamp());
    }
    if (error != 0)
        return IoResult::Failed(error);
    m_durableUpTo = writePosition;
    return {};
}

UniqueFd CopyFiles::releasePartial(std::int64_t writePosition) {
    if (!m_partial)
        return {};
    // A complete copy never wrote past its end; only an older, longer file needs the cut.
    if (m_partialSize > writePosition && ::ftruncate(m_partial.get(), writePosition) != 0)
        return {};
    // The file waits for its group's sync: its write-back starts now, so that the disk writes it
    // while the next files are copied and the group's sync finds little left. Below this much the
    // group's sync is cheaper than a submission per file.
    constexpr std::int64_t kStartWriteBackFrom = 256 << 10;
    if (writePosition - m_syncedUpTo >= kStartWriteBackFrom) {
        ::sync_file_range(m_partial.get(), m_syncedUpTo, writePosition - m_syncedUpTo, SYNC_FILE_RANGE_WRITE);
        m_syncedUpTo = writePosition;
    }
    return std::move(m_partial);
}

void CopyFiles::closeQuietly() {
    m_source.reset();
    m_partial.reset();
}

} // namespace vxn
