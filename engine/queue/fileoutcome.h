#pragma once

#include <cstdint>

namespace vxn {

/// How the copy of one file ended.
enum class CopyEnd : std::uint8_t {
    Copied,     ///< complete under its target name
    Committing, ///< complete; it gets its name, and is told copied, with its group's commit
    Skipped,    ///< left alone; `why` says what decided it
    Failed,     ///< not copied; `why` says what stood in the way
    Stopped,    ///< Stop! came: the partial file waits for the next Copy
};

/// Whether a copy ended with the file's bytes in its target (named now or with its commit group).
inline bool IsCopied(CopyEnd end) {
    return end == CopyEnd::Copied || end == CopyEnd::Committing;
}

/// What skipped a file or made its copy fail.
enum class CopyFailure : std::uint8_t {
    None,
    OntoItself,    ///< the target is the source itself
    NotWritable,   ///< the target or its partial file cannot be written (a link, no rights)
    NotOurs,       ///< the partial file's name holds another program's file
    InUse,         ///< another copy holds the target
    ClaimFailed,   ///< the target could not be claimed
    CantCreate,    ///< the partial file could not be made
    SourceLocked,  ///< the source cannot be read from its start
    SourceChanged, ///< the source changed while it was copied
    SourceGone,    ///< the source went away; the batch stops
    NoSpace,       ///< the target's drive has no room for it; the batch stops
    ReadError,     ///< an unreadable block with "stop on read error"; the batch stops
    WriteError,    ///< written data did not reach the disk; the batch stops
    VerifyFailed,  ///< the copy read back differs from the source
    RenameFailed,  ///< the complete copy could not take its target's name
    Answered,      ///< the answer to the conflict question (or its default) skipped it
    ResumeRefused, ///< the existing file is not the start of this source
    NameCollision, ///< its partial file would be named as another file of the batch
    PartOfTree,    ///< a folder: some of what it holds was not copied (each told on its own)
    IntoItself,    ///< a folder whose target lies inside it
};

/// The result of one file's copy, as the batch and the queue learn it.
struct FileOutcome {
    CopyEnd end = CopyEnd::Stopped;
    CopyFailure why = CopyFailure::None;
    int error = 0;               ///< the system's errno behind a failure, 0 when none
    std::int64_t bytesDone = 0;  ///< in the partial file (or the target) when the copy ended
    std::int64_t zeroFilled = 0; ///< bytes written as zeros for unreadable blocks

    /// Whether the file is still to be copied: stopped, or failed in a way that stops the batch and
    /// is worth another try (its entry stays checked).
    bool staysPending() const {
        if (end == CopyEnd::Stopped)
            return true;
        if (end != CopyEnd::Failed)
            return false;
        switch (why) {
        case CopyFailure::SourceGone:
        case CopyFailure::NoSpace:
        case CopyFailure::ReadError:
        case CopyFailure::WriteError:
            return true;
        default:
            return false;
        }
    }
};

} // namespace vxn
