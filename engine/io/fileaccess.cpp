/*
 * Examines paths through stat or lstat and turns the result into PathInfo, and renames finished
 * copies over their targets while refusing read-only ones. Examine follows links and ExamineName
 * does not; both share Describe and InfoOf.
 */
#include "engine/io/fileaccess.h"

#include "engine/io/paths.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vxn {

namespace {

PathInfo Describe(const std::string& path, bool follow) {
    PathInfo info;
    struct stat st {};
    if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
        info.state = errno == ENOENT ? PathState::Missing : PathState::NotUsable;
        return info;
    }
    return InfoOf(st);
}

} // namespace

PathInfo InfoOf(const struct stat& st) {
    PathInfo info;
    info.link = S_ISLNK(st.st_mode);
    info.folder = S_ISDIR(st.st_mode);
    // As in Examine, a folder or link is reported as Missing, with its kind shown by the folder or
    // link flag.
    info.state = S_ISREG(st.st_mode) ? PathState::PlainFile : PathState::Missing;
    info.size = S_ISREG(st.st_mode) ? st.st_size : 0;
    info.device = st.st_dev;
    info.inode = st.st_ino;
    return info;
}

PathInfo Examine(const std::string& path) {
    return Describe(path, true);
}

PathInfo ExamineName(const std::string& path) {
    return Describe(path, false);
}

PathState FileState(const std::string& path) {
    return Examine(path).state;
}

std::int64_t SizeOfFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return st.st_size;
}

std::int64_t ModifiedSecondsOf(const std::string& path) {
    struct stat st {};
    // Only whole seconds are returned; the nanoseconds are dropped.
    return ::stat(path.c_str(), &st) == 0 ? std::int64_t(st.st_mtim.tv_sec) : -1;
}

IoResult MoveReplacing(const std::string& from, const std::string& to) {
    // Mostly nothing is at `to` yet: then the rename that refuses to replace is the whole job, one
    // call instead of a look and a rename. Whatever it refuses (a file there, a file system without
    // it) takes the long way.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return IoResult();
    // A read-only target is refused before rename, which would otherwise replace it whenever the
    // folder is writable.
    if (IsReadOnly(to))
        return IoResult::Failed(EACCES);
    return IoResult::DoneOrErrno(::rename(from.c_str(), to.c_str()) == 0);
}

bool IsReadOnly(const std::string& path) {
    struct stat st {};
    // A symbolic link, or a path that cannot be read, never counts as read-only, so a link at the
    // target is replaced.
    if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
        return false;
    // 0222 holds the write bits for owner, group and others: a file with none of them is read-only
    // even for root.
    return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

bool CanReplace(const std::string& path) {
    return ::access(FolderOf(path).c_str(), W_OK | X_OK) == 0 && !IsReadOnly(path);
}

void DeleteFileQuiet(const std::string& path) {
    ::unlink(path.c_str());
}

bool IsDiskFull(int error) {
    return error == ENOSPC || error == EDQUOT;
}

} // namespace vxn
