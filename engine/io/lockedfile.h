#pragma once

#include "engine/io/ioresult.h"
#include "engine/io/uniquefd.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vxn {

/// Holds an exclusive advisory lock (an open-file-description lock) on a lock file for its lifetime,
/// so read-modify-write cycles of other threads and processes on the same file wait for each other.
class FileLock {
  public:
    explicit FileLock(const std::string& lockPath);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return m_held; }

  private:
    UniqueFd m_fd; ///< closing it releases the lock
    bool m_held = false;
};

/// Writes `bytes` to a temporary file beside `path` (named `path` + "." + six mkstemp characters),
/// syncs it, renames it over `path` and syncs the folder, so that `path` holds either its old or its
/// new content, never a part, and the rename survives a crash. Fails with the errno of the step and leaves
/// `path` untouched when any step up to the rename fails (a full disk, no permission).
IoResult ReplaceFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

/// Writes `size` bytes to `file`, the open temporary file named `temp`, syncs and closes it and
/// renames it over `path`. Fails with the first errno; after a failure the temporary file is gone
/// and `path` is untouched. The folder is not synced.
IoResult CommitTempFile(UniqueFd& file, const std::string& temp, const std::string& path, const void* data,
                        std::size_t size);

/// Syncs the folder that contains `path`, which makes a rename or creation of `path` durable. Returns
/// the errno when the folder cannot be opened or synced; a file system that cannot sync
/// folders at all counts as synced.
IoResult SyncFolderOf(const std::string& path);

} // namespace vxn
