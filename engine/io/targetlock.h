#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <utility>

namespace vxn {

/// The claim file in a target folder: an empty file whose bytes stand for the names in the folder.
inline constexpr char kClaimFileName[] = ".vexanor-claims";

/// An exclusive claim on one target, held by a copy from before it looks at the target, its partial
/// file and its damage map until after the final rename.
///
/// Locks on the open files alone cannot stop a second copier from deleting or renaming them, so
/// every copier first claims the target's name: a one-byte open-file-description lock in the claim
/// file of the target folder itself, where every copier of every user finds it, whatever its
/// environment. The byte stands for ClaimNameOf(the target's name), so the copies that would meet
/// at one file name (a target, a partial file, a damage map; names that differ only in case on a
/// file system that ignores case) claim the same byte. Two claims conflict even inside one process.
/// The claim file goes with the last claim that uses it.
class TargetLock {
  public:
    TargetLock() = default;
    ~TargetLock() { release(); }
    TargetLock(TargetLock&& other) noexcept
        : m_path(std::exchange(other.m_path, {})), m_byte(other.m_byte), m_device(other.m_device),
          m_error(other.m_error) {}
    TargetLock& operator=(TargetLock&& other) noexcept {
        if (this != &other) {
            release();
            m_path = std::exchange(other.m_path, {});
            m_byte = other.m_byte;
            m_device = other.m_device;
            m_error = other.m_error;
        }
        return *this;
    }
    TargetLock(const TargetLock&) = delete;
    TargetLock& operator=(const TargetLock&) = delete;

    enum class Result {
        Held,   ///< the claim is ours
        InUse,  ///< another copy holds it
        Failed, ///< no claim could be taken (see error()): the copy must not go on
    };
    /// Tries to claim `target` without waiting.
    Result tryLock(const std::string& target);
    /// The errno of the last Failed claim.
    int error() const { return m_error; }
    /// Drops the claim, and removes the claim file when no other claim uses it.
    void release();
    bool held() const { return !m_path.empty(); }
    /// The file system of the claimed name's folder (where its claim file is); 0 when nothing is held.
    std::uint64_t device() const { return held() ? m_device : 0; }

  private:
    std::string m_path; ///< of the claim file; empty when nothing is held
    off_t m_byte = 0;   ///< the byte held in it
    std::uint64_t m_device = 0;
    int m_error = 0;
};

/// Removes the claim file of `folder` when no claim is in it (one a killed copier left), as the last
/// claim that uses a claim file does.
void RemoveUnusedClaimFile(const std::string& folder);

/// What a claim on the file name `name` stands for: the name without its ".vx" and ".vxmap"
/// endings (all of them: "x.vx.vx" meets "x.vx" at "x.vx.vx"), in lower case when `foldCase`.
std::string ClaimNameOf(const std::string& name, bool foldCase);

/// Whether the folder `folder`, on the file system `device`, treats names that differ only in case
/// as one (see FolderFoldsCase), remembered for the last folder asked about. True when it cannot be
/// told.
bool TargetFolderFoldsCase(const std::string& folder, std::uint64_t device);

} // namespace vxn
