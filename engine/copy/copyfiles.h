#pragma once

#include "engine/io/uniquefd.h"

#include <cstdint>
#include <string>

namespace vxn {

/// How opening the source ended.
enum class SourceOpenResult {
    Ok,         ///< open, and read-locked against other writers for the copy
    Locked,     ///< another program holds it (a conflicting lock), or access is refused
    Unreadable, ///< missing, not a plain file, or any other failure
};

/// The two open files of one copy: the source, and the partial file the data go into.
/// Both are locked with open-file-description locks for as long as they are open: the source
/// against writers, the partial file against everyone, so two running copies can never write one
/// partial file. Whatever is still open closes with the object, so no way out of a copy leaks them.
class CopyFiles {
  public:
    CopyFiles() = default;
    CopyFiles(const CopyFiles&) = delete;
    CopyFiles& operator=(const CopyFiles&) = delete;

    SourceOpenResult testOpenSource(const std::string& path);
    /// Size of the open source, 0 when it cannot be read.
    std::int64_t sourceSize() const { return m_sourceSize; }

    /// True when the open source no longer is what was opened: its size or modification time
    /// changed, or its path now names another file.
    bool sourceChanged() const;
    /// True when a read error means the source itself went away (its device or mount is gone),
    /// rather than an unreadable spot on a source that is still there.
    bool sourceGone(int readError) const;

    /// Opens the partial file for writing; never shortens it. With `create`, a missing file is
    /// created empty; without, only an existing one is opened (a resume continues a file, it never
    /// starts a new one). A symbolic link at the partial name is never followed.
    bool openPartial(const std::string& path, bool create = true);

    /// A checkpoint: cuts the partial file at `writePosition` when it is longer, and starts writing
    /// the new data back to the disk without waiting for it.
    void checkpoint(std::int64_t writePosition);

    /// Gives the partial file the source's modification time and permission bits (without the
    /// set-user-id and set-group-id bits), as `cp -p` does. Returns 0 or the errno of the first step
    /// that failed. Called after the last write, so that nothing moves the time on again.
    int keepSourceTimesAndMode();

    /// Cuts the partial file at `writePosition` and syncs it to the disk, keeping both files open
    /// (for a read-back before the rename). Returns 0 or the error.
    int syncPartial(std::int64_t writePosition);

    /// Closes the source; cuts the partial file at `writePosition`, syncs it to the disk and closes
    /// it. Returns 0, or the error of the cut, sync or close (so a late ENOSPC is not missed).
    int closeCopyFiles(std::int64_t writePosition);
    /// Cuts the partial file at `writePosition` and hands its still open
    /// descriptor over to the caller (who syncs and closes it later, and keeps its lock until then).
    /// Empty when the cut failed; the partial file then stays here, open.
    UniqueFd releasePartial(std::int64_t writePosition);
    /// Hands the open source over to the caller (for a read-back after a later sync).
    UniqueFd releaseSource() { return std::move(m_source); }
    /// Closes both files without touching the partial file's content (nothing was written).
    void closeQuietly();

    /// Size of the partial file when it was opened.
    std::int64_t partialSize() const { return m_openedSize; }
    /// The file system the partial file lives on.
    std::uint64_t partialDevice() const { return m_partialDevice; }

    int source() const { return m_source.get(); }
    int partial() const { return m_partial.get(); }

  private:
    std::string m_sourcePath;
    std::uint64_t m_sourceDevice = 0, m_sourceInode = 0;
    std::int64_t m_sourceModified = 0; ///< nanoseconds
    unsigned m_sourceMode = 0;         ///< permission bits of the source
    UniqueFd m_source;
    UniqueFd m_partial;
    std::int64_t m_sourceSize = 0;
    std::int64_t m_openedSize = 0;
    std::uint64_t m_partialDevice = 0;
    std::int64_t m_partialSize = 0; ///< the partial file's size as far as this copy knows it
    std::int64_t m_syncedUpTo = 0;  ///< write-back has been started for the bytes before this
};

} // namespace vxn
