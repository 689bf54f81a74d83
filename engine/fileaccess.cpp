/*
 * Answers what a path is and moves finished files into place with plain stat, access and rename
 * calls; symbolic links are followed.
 */
#include "fileaccess.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vxn {

PathInfo Examine(const std::string& path)
{
    PathInfo info;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        info.state = errno == ENOENT ? PathState::Missing : PathState::NotUsable;
        return info;
    }
    info.folder = S_ISDIR(st.st_mode);
    // Anything that is neither a plain file nor missing, a folder included, is reported as
    // Missing; only the folder flag tells a folder.
    info.state = S_ISREG(st.st_mode) ? PathState::PlainFile : PathState::Missing;
    info.size = S_ISREG(st.st_mode) ? st.st_size : 0;
    info.device = st.st_dev;
    info.inode = st.st_ino;
    return info;
}

PathState FileState(const std::string& path)
{
    return Examine(path).state;
}

std::int64_t SizeOfFile(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return st.st_size;
}

bool MoveReplacing(const std::string& from, const std::string& to)
{
    // A target that is absent is fine, but an existing one must be writable by this user before
    // rename replaces it.
    if (::access(to.c_str(), W_OK) != 0 && errno != ENOENT)
        return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool CanReplace(const std::string& path)
{
    const auto slash = path.rfind('/');
    // The folder is the text before the last slash: "name" gives ".", "/name" gives "/", and "a/b"
    // gives "a".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return false;
    return ::access(path.c_str(), W_OK) == 0 || errno == ENOENT;
}

void DeleteFileQuiet(const std::string& path)
{
    ::unlink(path.c_str());
}

bool IsDiskFull(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

} // namespace vxn
