#pragma once

#include "engine/io/ioresult.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vxn {

/// The source a copy was started from, as it was then.
struct SourceStamp {
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0; ///< modification time, nanoseconds since the epoch
    std::uint64_t device = 0, inode = 0;
    /// True when `now` is the same file content as far as size and time tell. Device and inode are
    /// kept for the record only: they change when a removable disk or a share is mounted again.
    bool unchangedIn(const SourceStamp& now) const {
        return size == now.size && modifiedNs == now.modifiedNs;
    }
};

/// What a file at a partial-file or damage-map name says about itself.
struct CopyMark {
    enum class State {
        Marked,     ///< made by this program; `source` tells from what
        Unmarked,   ///< no mark: the user's file, as far as the file itself tells
        Unsupported ///< the file system keeps no user attributes: the file cannot tell
    };
    State state = State::Unmarked;
    std::optional<SourceStamp> source; ///< of a Marked file whose mark could be read
};

/// Marks the open file `fd` as this program's partial file or damage map, copied from `source`
/// (a user extended attribute). Fails with ENOTSUP where the file system has none.
IoResult SetCopyMark(int fd, const SourceStamp& source);

/// Marks the file at `path` (a link there is not followed).
IoResult MarkFileAsCopy(const std::string& path, const SourceStamp& source);

/// The mark of the file at `path`; a symbolic link there is never followed (and is Unmarked).
CopyMark ReadCopyMark(const std::string& path);

/// Takes the mark off a finished copy at `path`, which is the user's file from now on (a link there
/// is not followed); a file without the mark, or a file system without
/// attributes, is fine. Called after the rename: until then the complete partial file must stay
/// marked, or a copy killed before its rename would leave a file no later copy takes for its own.
IoResult RemoveCopyMark(const std::string& path);

} // namespace vxn
