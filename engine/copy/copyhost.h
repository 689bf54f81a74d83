#pragma once

#include "engine/copy/conflictrule.h"
#include "engine/queue/queueentry.h"

#include <cstdint>
#include <string>

namespace vxn {

/// What the conflict question shows.
struct ConflictQuestion {
    std::string sourcePath;
    std::string partialPath;
    std::int64_t sourceSize = -1;
    std::int64_t partialSize = -1;
    /// Modification times, seconds since the epoch; -1 when unknown.
    std::int64_t sourceModified = -1;
    std::int64_t partialModified = -1;
    /// True when the existing file is an unfinished copy (the partial file), false for a target.
    bool partialIsUnfinished = false;
    /// Not empty when the existing file is not the start of this source: Resume is not offered, and
    /// this says why.
    std::string resumeRefusal;
};

/// What the engine shows and asks of its surroundings: the window, the command line, or a test. The
/// work itself comes from the CopyQueue.
///
/// The copy of one file may run on a worker thread: a host whose widgets live on another thread must
/// pass these calls on to it. `askConflict` waits for the answer.
class CopyHost {
  public:
    virtual ~CopyHost() = default;

    /// A report line was added (`line` is the time-stamped form); the status line shows `message`.
    virtual void reportLine(const std::string& message, const std::string& line) = 0;
    /// The status line shows `text` (not a report line: "Please wait...", the speed).
    virtual void showStatus(const std::string& text) { (void)text; }
    /// A file's blocks start moving. Its progress is told by the copy queue at each checkpoint and
    /// read by the 500 ms tick.
    virtual void fileStarted() {}
    /// Every whole block is moved: what is left (the last part, the finish) takes no time to show.
    virtual void fileRead() {}
    /// The file's blocks stopped moving: it is finished, or its copy ended early.
    virtual void fileEnded() {}
    /// The copy waits for `name`, a file on a network share that stopped answering.
    virtual void sourceWaiting(const std::string& name) { (void)name; }
    /// Asks what to do about an existing target or partial file. Closing without an answer is Skip.
    virtual ConflictAnswer askConflict(const ConflictQuestion& question) = 0;

    /// A turn of the event loop: a point where the copy looks at its stop flag.
    virtual void yieldTurn() {}
};

} // namespace vxn
