/*
 * Records in a user extended attribute the source a partial file or damage map was copied from,
 * and reads it back. The value is text: a leading 1, then size, mtime, dev and ino, written with
 * snprintf and parsed with sscanf in the same order.
 */
#include "engine/io/copymark.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vxn {
namespace {

constexpr char kAttribute[] = "user.vexanor.copy";

bool Unsupported(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP;
}

} // namespace

IoResult SetCopyMark(int fd, const SourceStamp& source) {
    char value[128];
    const int length = std::snprintf(value, sizeof value,
                                     "1 size=%" PRId64 " mtime=%" PRId64 " dev=%" PRIu64 " ino=%" PRIu64,
                                     source.size, source.modifiedNs, source.device, source.inode);
    return IoResult::DoneOrErrno(::fsetxattr(fd, kAttribute, value, static_cast<std::size_t>(length), 0) ==
                                 0);
}

IoResult MarkFileAsCopy(const std::string& path, const SourceStamp& source) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return IoResult::FromErrno();
    const IoResult marked = SetCopyMark(fd, source);
    ::close(fd);
    return marked;
}

CopyMark ReadCopyMark(const std::string& path) {
    CopyMark mark;
    char value[256];
    // One byte is kept free for the terminator added below.
    const ssize_t length = ::lgetxattr(path.c_str(), kAttribute, value, sizeof value - 1);
    if (length < 0) {
        // Every error other than an unsupported file system, a missing attribute included, counts
        // as Unmarked.
        mark.state = Unsupported(errno) ? CopyMark::State::Unsupported : CopyMark::State::Unmarked;
        return mark;
    }
    mark.state = CopyMark::State::Marked;
    value[length] = '\0';
    SourceStamp stamp;
    // A mark whose text does not parse into all four fields stays Marked, but without a source.
    if (std::sscanf(value, "1 size=%" SCNd64 " mtime=%" SCNd64 " dev=%" SCNu64 " ino=%" SCNu64, &stamp.size,
                    &stamp.modifiedNs, &stamp.device, &stamp.inode) == 4)
        mark.source = stamp;
    return mark;
}

IoResult RemoveCopyMark(const std::string& path) {
    // A missing attribute (ENODATA) or a file system without attributes counts as success.
    if (::lremovexattr(path.c_str(), kAttribute) == 0 || errno == ENODATA || Unsupported(errno))
        return {};
    return IoResult::FromErrno();
}

} // namespace vxn
