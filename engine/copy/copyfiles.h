#pragma once

#include "engine/io/copymark.h"
#include "engine/io/uniquefd.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace vxn {

/// The times a copy gives its file: the source's access and modification times.
struct FileTimes {
    std::int64_t accessedNs = 0;
    std::int64_t modifiedNs = 0;
};

/// Gives the open file `fd` both times (a FUSE server such as exfat-fuse drops a new modification
/// time that comes with an access time left as it is).
IoResult GiveTimes(int fd, const FileTimes& times);

/// After the final sync: whether the file `fd` still has the modification time `times` gave it,
/// within what FAT keeps (2 s). A file system that moved it on when its data reached the disk gets
/// the times again, synced.
bool KeepTimesAfterSync(int fd, const FileTimes& times);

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
    /// The errno of the last testOpenSource that could not open or stat the file, else 0.
    int openError() const { return m_openError; }
    /// Size of the open source, 0 when it cannot be read.
    std::int64_t sourceSize() const { return m_sourceSize; }

    /// Whether the open source still is what was opened.
    enum class SourceState {
        Same,
        Changed,    ///< its size or modification time changed, or its path names another file
        Unreachable ///< its share does not answer (network sources only)
    };
    SourceState checkSource() const;
    /// True when a read error means the source itself went away (its device or mount is gone),
    /// rather than an unreadable spot on a source that is still there.
    bool sourceGone(int readError) const;
    /// True when the source lies on a network file system (a share, sshfs, NFS): its read errors
    /// are waited out, and a source that does not answer is not "changed".
    bool networkSource() const { return m_networkSource; }
    void setNetworkSource(bool on) { m_networkSource = on; }

    /// How opening the source again by its path ended.
    enum class Reopened {
        Back,       ///< the same file (size and time), open and locked again
        Changed,    ///< there, but with another size or time: not the file the copy began with
        Unreachable ///< still not to be reached
    };
    /// Opens the source again by its path, after its share stopped answering.
    Reopened reopenSource();

    /// Opens the partial file for writing; never shortens it. With `create`, a missing file is
    /// created empty; without, only an existing one is opened (a resume continues a file, it never
    /// starts a new one). A symbolic link at the partial name is never followed. The file is private
    /// to the user until it is complete, and carries the mark of this program's partial files,
    /// naming the source (where the file system keeps user attributes).
    /// `durableUpTo`: how much of an existing file is already on the disk (the resume point).
    /// `folderDevice`: the file system of the file's folder, when the caller knows it (0: looked up).
    ///
    /// An existing file is write-locked while it is open. A new one is not: it is made under the
    /// claim on its name (TargetLock), which every copier must hold to open it.
    IoResult openPartial(const std::string& path, bool create = true, std::int64_t durableUpTo = 0,
                         std::uint64_t folderDevice = 0);

    /// Puts what was written to the partial file on the disk, cutting nothing.
    IoResult syncData();

    /// A checkpoint: cuts the partial file at `writePosition` when it is longer, and starts writing
    /// the new data back to the disk without waiting for it.
    void checkpoint(std::int64_t writePosition);
    /// Cuts the partial file back to `position`: what lies after it is copied again.
    void cutBack(std::int64_t position);

    /// Gives the partial file the source's modification time and permission bits (without the
    /// set-user-id and set-group-id bits), as `cp -p` does. Fails with the errno of the first step
    /// that failed. Called after the last write, so that nothing moves the time on again.
    IoResult keepSourceTimesAndMode();

    /// Cuts the partial file at `writePosition` and syncs it to the disk, keeping both files open
    /// (for a read-back before the rename). After a failed sync the file is cut back to what is
    /// known to be on the disk.
    IoResult syncPartial(std::int64_t writePosition);

    /// Closes the source; cuts the partial file at `writePosition`, syncs it (data, times and mode)
    /// to the disk and closes it. Fails with the error of the cut, sync or close (so a late ENOSPC
    /// is not missed). After a failed sync or close, whose pages the cache may still show although
    /// the disk never got them, the file is cut back to what is known to be on the disk, so that a
    /// resume never trusts them.
    IoResult closeCopyFiles(std::int64_t writePosition);
    /// Cuts the partial file at `writePosition` and hands its still open
    /// descriptor over to the caller (who syncs and closes it later, and keeps its lock until then).
    /// Empty when the cut failed; the partial file then stays here, open.
    UniqueFd releasePartial(std::int64_t writePosition);
    /// How much of the partial file is known to be on the disk.
    std::int64_t durableUpTo() const { return m_durableUpTo; }
    /// Hands the open source over to the caller (for a read-back after a later sync).
    UniqueFd releaseSource() { return std::move(m_source); }
    /// Closes both files without touching the partial file's content (nothing was written).
    void closeQuietly();

    /// False when the completed copy's file system did not keep the modification time it was given.
    bool dateKept() const { return m_dateKept; }
    /// The source's times, as keepSourceTimesAndMode gives them.
    FileTimes sourceTimes() const { return {m_sourceAccessed, m_sourceModified}; }

    /// Size of the partial file when it was opened.
    std::int64_t partialSize() const { return m_openedSize; }
    /// The file system the partial file lives on.
    std::uint64_t partialDevice() const { return m_partialDevice; }

    /// The open source as it was opened.
    SourceStamp sourceStamp() const;
    /// The open source's permission bits.
    unsigned sourceMode() const { return m_sourceMode; }

    int source() const { return m_source.get(); }
    int partial() const { return m_partial.get(); }

  private:
    IoResult tookPartial(const std::string& path, const struct stat& st, std::int64_t durableUpTo);
    /// True when `st` has the size and modification time the source had when it was opened.
    bool sameSizeAndTime(const struct stat& st) const;

    std::string m_sourcePath;
    std::uint64_t m_sourceDevice = 0, m_sourceInode = 0;
    std::int64_t m_sourceModified = 0; ///< nanoseconds
    std::int64_t m_sourceAccessed = 0; ///< nanoseconds
    int m_openError = 0;
    bool m_networkSource = false;
    bool m_timesGiven = false;
    bool m_dateKept = true;
    unsigned m_sourceMode = 0; ///< permission bits of the source
    UniqueFd m_source;
    UniqueFd m_partial;
    std::int64_t m_sourceSize = 0;
    std::int64_t m_openedSize = 0;
    std::uint64_t m_partialDevice = 0;
    std::int64_t m_partialSize = 0; ///< the partial file's size as far as this copy knows it
    std::int64_t m_syncedUpTo = 0;  ///< write-back has been started for the bytes before this
    std::int64_t m_durableUpTo = 0; ///< the bytes before this are on the disk
    std::string m_partialPath;
};

/// After a failed sync: makes the partial file `fd` an unfinished copy again, cut back to
/// `durableUpTo` (what is known to be on the disk), private and marked as a copy of `source` (the
/// completion may already have given it the source's mode and taken the mark off), and tries to sync
/// that. Fails when the cut could not be made.
IoResult ReturnToUnfinished(int fd, std::int64_t durableUpTo, const SourceStamp& source);
/// The same for the partial file at `path` (after its descriptor is closed); a link is not followed.
IoResult ReturnToUnfinished(const std::string& path, std::int64_t durableUpTo, const SourceStamp& source);

} // namespace vxn
