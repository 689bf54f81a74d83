#pragma once

#include "engine/io/ioresult.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace vxn {

/// What the copy can learn about a path before it opens anything.
enum class PathState {
    PlainFile = 1,  ///< an existing file (any name, dot-files included)
    Missing = -1,   ///< nothing there, or not a plain file
    NotUsable = -2, ///< the path cannot be examined (no access to its folder, a file used as folder, ...)
};

/// What one look at a path tells (symbolic links followed).
struct PathInfo {
    PathState state = PathState::Missing;
    bool folder = false;
    bool link = false;     ///< the name itself is a symbolic link (only from ExamineName)
    std::int64_t size = 0; ///< of a plain file, else 0
    std::uint64_t device = 0, inode = 0;
    bool exists() const { return state == PathState::PlainFile || folder; }
    /// No entry of that name at all.
    bool absent() const { return state == PathState::Missing && inode == 0; }
    bool sameFileAs(const PathInfo& other) const {
        return exists() && other.exists() && device == other.device && inode == other.inode;
    }
};
PathInfo Examine(const std::string& path);
/// The same look at the name itself: a symbolic link is reported as a link, never followed.
PathInfo ExamineName(const std::string& path);
/// What a `stat` already made tells, as Examine would give it.
PathInfo InfoOf(const struct stat& st);

/// Whether `path` names an existing plain file. Symbolic links are followed.
PathState FileState(const std::string& path);

/// Size of a plain file, 0 when it cannot be measured.
std::int64_t SizeOfFile(const std::string& path);

/// The modification time of the file at `path` (links followed), seconds since the epoch; -1 when it
/// cannot be read.
std::int64_t ModifiedSecondsOf(const std::string& path);

/// Renames `from` to `to`, replacing `to` in one step. A `to` the user may not write counts as
/// read-only and is not replaced (EACCES); then nothing changes.
IoResult MoveReplacing(const std::string& from, const std::string& to);

/// True when a file may be renamed to `path`: its folder is writable and an existing `path` is too.
bool CanReplace(const std::string& path);

/// True when an existing `path` has no write permission for anyone, or not for this user. The mode
/// bits count even for root, who could write anyway: a file made read-only is never replaced.
bool IsReadOnly(const std::string& path);

/// Deletes a file, ignoring errors.
void DeleteFileQuiet(const std::string& path);

/// True for the errors of a full disk or an exhausted quota.
bool IsDiskFull(int error);

} // namespace vxn
