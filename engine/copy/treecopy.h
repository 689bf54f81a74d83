#pragma once

#include "engine/copy/treewalk.h"
#include "engine/queue/fileoutcome.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace vxn {

class CopySession;

/// The copy of one folder tree into `target` (the folder's own copy, which it makes or adds to):
/// every file through the session's file copy, so with its partial file, claim, journal entry,
/// conflict question, resume and report; symbolic links recreated as links; folders made and given
/// their modes and times after their contents; FIFOs, sockets and devices skipped with a line. A file
/// whose target already has its size and modification time is taken as copied before.
class TreeCopy {
  public:
    TreeCopy(CopySession& session, std::string source, std::string target);

    /// Copies the tree; its outcome, for the folder's entry: Copied when all of it was, Stopped when
    /// the batch is to stop, else Failed (PartOfTree) with every file's line told.
    FileOutcome run();

  private:
    /// The target path of an item of the walk.
    std::string targetOf(const TreeWalk::Item& item) const;
    /// Counts the tree's files and bytes into the batch's progress until it is done or `counting`
    /// goes false (its own thread).
    void countFiles(const std::atomic<bool>& counting);
    /// Makes (or finds) the folder's copy; false, told, when it cannot be had.
    bool enterFolder(const TreeWalk::Item& item);
    /// Gives the folder's copy its source's mode and times; counts it as copied when `whole`.
    void endFolder(const std::string& target, const struct stat& info, bool whole);
    void copyFile(const TreeWalk::Item& item);
    void copyLink(const TreeWalk::Item& item);
    void skipSpecial(const TreeWalk::Item& item);
    void missed(const std::string& line);
    /// A miss that counts as a failed file in the batch's summary.
    void failed(const std::string& line);

    CopySession& m_session;
    std::string m_source;
    std::string m_target;
    std::int64_t m_missed = 0; ///< items not copied (each reported and counted)
    std::int64_t m_foldersMade = 0;
    /// Folders whose contents are all handed to the copy, deepest first: their modes and times are
    /// set once the last files have their names.
    struct Ended {
        std::string target;
        struct stat info;
        bool whole; ///< its contents were listed
    };
    std::vector<Ended> m_ended;
    bool m_listingFailed = false; ///< the folder just entered could not be listed
};

/// Whether `target` lies inside the folder `source`, or is it (both as the file system resolves
/// them; a target not made yet counts by its folder).
bool TargetInsideSource(const std::string& source, const std::string& target);

} // namespace vxn
