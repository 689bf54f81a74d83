#pragma once

#include "engine/io/uniquefd.h"

#include <string>

namespace vxn {

/// An exclusive claim on one target path, held by a copy from before it looks at the target and its
/// partial file until after the final rename.
///
/// Locks on the open files alone cannot stop a second copier from deleting or renaming them, so
/// every copier first claims the target's name: a one-byte open-file-description lock in a lock file
/// kept per target folder in the user's runtime folder (the folder is named by device and inode, so
/// every spelling of a path meets the same lock). Two claims conflict even inside one process.
class TargetLock {
  public:
    TargetLock() = default;
    TargetLock(TargetLock&& other) noexcept = default;
    TargetLock& operator=(TargetLock&& other) noexcept = default;
    TargetLock(const TargetLock&) = delete;
    TargetLock& operator=(const TargetLock&) = delete;

    enum class Result {
        Held,     ///< the claim is ours
        InUse,    ///< another copy holds it
        Unlocked, ///< no lock could be set up (no runtime folder, no target folder yet): go on without
    };
    /// Tries to claim `target` without waiting.
    Result tryLock(const std::string& target);
    void release() { m_fd.reset(); }
    bool held() const { return static_cast<bool>(m_fd); }

  private:
    UniqueFd m_fd; ///< the lock file's description; closing it drops the claim
};

/// The folder that holds the lock files: $XDG_RUNTIME_DIR/vxn-locks, or a private folder in /tmp.
/// Created when missing; empty when it cannot be made safely.
std::string TargetLockFolder();

} // namespace vxn
