#pragma once

#include "engine/copy/copyfiles.h"
#include "engine/copy/copyhost.h"
#include "engine/copy/copyprogress.h"
#include "engine/copy/verifycopy.h"
#include "engine/io/copymark.h"
#include "engine/io/targetlock.h"
#include "engine/io/uniquefd.h"

#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace vxn {

/// Completed small files waiting to be made durable and renamed to their target names.
///
/// A complete partial file is renamed only after its data is on the disk. For a batch of small
/// files one sync per file would cost several times the copy itself, so their partial files stay
/// open here and a group of them is synced at once (one syncfs per file system where syncfs reaches
/// the disk, one fsync per file elsewhere), then renamed, and the folders synced. Until then they are
/// ordinary partial files: after a crash, the journal still names them and a resume completes them. Each
/// keeps its target claimed until it has its name. A group may be synced on a thread of its own while
/// the copy goes on (commitDue), and named there; groups are committed one at a time, in the order
/// they were queued. The owner calls everything from one thread.
class CommitQueue {
  public:
    struct Item {
        std::string source;
        std::string partial;
        std::string target;
        std::int64_t size = 0;
        EntryId entry = kNoEntry;
        TargetLock lock;
        /// The partial file, open until commit() closes it. Declared after the
        /// claim, so that it is closed before the claim ends whatever way the item goes.
        UniqueFd fd;
        std::uint64_t device = 0; ///< the file system of the partial file
        /// With a read-back: the source, open until the synced copy has been compared with it.
        UniqueFd sourceFd;
        /// What of the partial file was on the disk before (a resume point): a failed sync cuts the
        /// file back to it.
        std::int64_t durableUpTo = 0;
        std::uint64_t copyNumber = 0; ///< the copy this file came from, as its report lines know it
        SourceStamp stamp;            ///< its source, for the mark it gets back after a failed sync
        FileTimes times;              ///< the times it was given, checked after its own sync
    };
    /// How an item ended.
    struct Outcome {
        Item item;
        int error = 0;                 ///< 0: on disk and renamed
        bool renameFailed = false;     ///< the data is on disk; only the name could not be given
        bool folderSyncFailed = false; ///< renamed, but the new name may not be on the disk
        bool dateKept = true;          ///< false: its file system did not keep its modification time
        CompareOutcome verify;         ///< the read-back, for items that carried their source
    };

    CommitQueue();
    ~CommitQueue();

    void add(Item item);
    /// True when no file waits to be committed, queued or in a group being committed.
    bool empty() const;
    /// True when the group is old or large enough to be committed, or holds as many open files as
    /// the process may keep.
    bool due() const;

    /// Starts syncing the queued group on a thread of its own when it is due, names the files of a
    /// group whose sync has ended, and returns how the files of earlier groups, named and their
    /// folders synced, ended. Waits for a sync only when the next group is full.
    std::vector<Outcome> commitDue();
    /// Syncs and renames every file, in flight or queued, in order, and returns how each one ended.
    std::vector<Outcome> commit();
    /// Takes this program's mark off the copies that got their names so far (done by the next
    /// commit, or here at the end of a batch).
    void unmarkFinished();

    /// Most files kept open at once: a share of the process's open-file limit, at most 256.
    std::size_t maxFiles() const { return m_maxFiles; }

  private:
    /// What one sync step hands back: the named files whose folders it synced, and the files it synced.
    struct Step {
        std::vector<Outcome> named;
        std::vector<Outcome> synced;
    };
    /// True when the queued group holds as many open files or bytes as it may.
    bool full() const;
    std::vector<Item> takeQueued();
    /// Syncs the folders of the files named last, then syncs (and reads back), closes and renames
    /// the next group's files: any thread.
    Step syncStep(std::vector<Outcome> named, std::vector<Item> items);
    static void syncFolders(std::vector<Outcome>& named);
    /// Keeps the files just named until their folders' sync; returns the files whose folders were
    /// synced. The owner's thread.
    std::vector<Outcome> nameSynced(Step step);
    /// Closes and renames one synced file; a file that has its name gives up its claim.
    void nameOne(Outcome& outcome);
    /// Syncs what syncfs can sync; returns the file systems whose files need a sync of their own.
    static std::vector<std::uint64_t> syncByFileSystem(const std::vector<Item>& items);

    mutable std::mutex m_mutex;
    std::vector<Item> m_items;
    std::vector<std::string> m_toUnmark; ///< finished copies that still carry the mark
    std::int64_t m_bytes = 0;
    std::size_t m_openFiles = 0;
    Clock::time_point m_oldest;
    std::size_t m_maxFiles = 256;
    std::future<Step> m_syncing;  ///< a step running on its own thread
    std::vector<Outcome> m_named; ///< renamed files whose folders are not synced yet
};

} // namespace vxn
