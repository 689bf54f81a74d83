#include "engine/copy/commitqueue.h"

#include "engine/copy/copyfiles.h"
#include "engine/io/fileaccess.h"
#include "engine/io/filesystemkind.h"
#include "engine/io/lockedfile.h"
#include "engine/io/paths.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace vxn {
namespace {
// A group is committed at the latest after this time, count or size: small enough that the files
// appear under their names promptly, large enough that syncs are shared by many files. While one
// group is synced and named and the one before waits for its folder's sync, the copy fills the
// next: three groups of files with their paths and claims are held at once, and 256 files a group
// keep that within what a batch of thousands of small files may take (512 took a third of a MiB
// more, and no less time).
constexpr auto kMaxAge = std::chrono::milliseconds(500);
constexpr std::size_t kMaxFiles = 256;
constexpr std::int64_t kMaxBytes = 64LL << 20;

// Each queued file holds one descriptor, its partial file (the claims of a folder share one); leave
// room for the copy's own files, the journal and whatever the program has open.
std::size_t FilesTheLimitAllows() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kMaxFiles;
    const auto open = static_cast<std::int64_t>(limit.rlim_cur);
    return static_cast<std::size_t>(std::clamp<std::int64_t>((open - 32) / 2, 1, kMaxFiles));
}
} // namespace

CommitQueue::CommitQueue() : m_maxFiles(FilesTheLimitAllows()) {}

std::vector<std::uint64_t> CommitQueue::syncByFileSystem(const std::vector<Item>& items) {
    // One syncfs per file system covers every queued file on it, where it reaches the disk; where it
    // does not, or where it reports an error, each file is synced on its own (which also tells
    // which ones failed).
    std::vector<std::uint64_t> seen;
    std::vector<std::uint64_t> unsynced;
    for (const auto& item : items) {
        if (std::find(seen.begin(), seen.end(), item.device) != seen.end())
            continue;
        seen.push_back(item.device);
        if (!SyncfsReachesMedium(item.fd.get()) || ::syncfs(item.fd.get()) != 0)
            unsynced.push_back(item.device);
    }
    return unsynced;
}

CommitQueue::~CommitQueue() {
    commit();
    unmarkFinished();
}

void CommitQueue::unmarkFinished() {
    std::vector<std::string> finished;
    {
        std::lock_guard guard(m_mutex);
        finished.swap(m_toUnmark);
    }
    for (const auto& target : finished)
        (void)RemoveCopyMark(target); // a mark left on a complete copy only costs a look at it later
}

void CommitQueue::add(Item item) {
    std::lock_guard guard(m_mutex);
    if (m_items.empty())
        m_oldest = Clock::now();
    m_bytes += item.size;
    m_openFiles += item.sourceFd ? 2 : 1;
    m_items.push_back(std::move(item));
}

bool CommitQueue::empty() const {
    std::lock_guard guard(m_mutex);
    return m_items.empty() && !m_syncing.valid() && m_named.empty();
}

bool CommitQueue::full() const {
    std::lock_guard guard(m_mutex);
    return m_openFiles >= m_maxFiles || m_bytes >= kMaxBytes;
}

bool CommitQueue::due() const {
    std::lock_guard guard(m_mutex);
    return !m_items.empty() &&
           (m_openFiles >= m_maxFiles || m_bytes >= kMaxBytes || Clock::now() - m_oldest >= kMaxAge);
}

std::vector<CommitQueue::Outcome> CommitQueue::commitDue() {
    // A group's syncs, read-backs, closes and renames run on a thread of their own while the next
    // group is copied, after the folder syncs of the group named before. The renames meet the
    // copy's creates only at the folder's lock, for a moment each; done on the copy's thread they
    // took a tenth of a batch of small files. The copy waits only when the next group is full.
    std::vector<Outcome> done;
    if (m_syncing.valid() &&
        (m_syncing.wait_for(std::chrono::seconds(0)) == std::future_status::ready || full()))
        done = nameSynced(m_syncing.get());
    if (m_syncing.valid() || (m_named.empty() && !due()))
        return done;
    std::vector<Outcome> named = std::exchange(m_named, {});
    std::vector<Item> items = due() ? takeQueued() : std::vector<Item>{};
    try {
        m_syncing = std::async(std::launch::async,
                               [this, named = std::move(named), items = std::move(items)]() mutable {
                                   return syncStep(std::move(named), std::move(items));
                               });
    } catch (const std::system_error&) { // no thread to be had (nothing was moved): synced here
        std::vector<Outcome> told = nameSynced(syncStep(std::move(named), std::move(items)));
        std::move(told.begin(), told.end(), std::back_inserter(done));
    }
    return done;
}

std::vector<CommitQueue::Outcome> CommitQueue::commit() {
    std::vector<Outcome> done;
    if (m_syncing.valid())
        done = nameSynced(m_syncing.get());
    std::vector<Outcome> told = nameSynced(syncStep(std::exchange(m_named, {}), takeQueued()));
    std::move(told.begin(), told.end(), std::back_inserter(done));
    told = nameSynced(syncStep(std::exchange(m_named, {}), {}));
    std::move(told.begin(), told.end(), std::back_inserter(done));
    return done;
}

std::vector<CommitQueue::Item> CommitQueue::takeQueued() {
    std::lock_guard guard(m_mutex);
    std::vector<Item> items;
    items.swap(m_items);
    m_bytes = 0;
    m_openFiles = 0;
    return items;
}

CommitQueue::Step CommitQueue::syncStep(std::vector<Outcome> named, std::vector<Item> items) {
    Step step;
    syncFolders(named);
    step.named = std::move(named);
    if (items.empty())
        return step;
    // The marks of the last group's copies come off now, before this group's sync writes them
    // along: taken off right after their own sync, each cost the file system a copy of metadata
    // it was still writing (a tenth of the time of a batch of 1 MiB files).
    unmarkFinished();
    const std::vector<std::uint64_t> unsynced = syncByFileSystem(items);
    step.synced.reserve(items.size());
    for (auto& item : items) {
        Outcome outcome;
        // fsync, not fdatasync: the time and mode given at completion must reach the disk too.
        const bool ownSync = std::find(unsynced.begin(), unsynced.end(), item.device) != unsynced.end();
        if (ownSync && ::fsync(item.fd.get()) != 0)
            outcome.error = errno;
        // Where each file is synced on its own (FUSE mounts, network shares), a server may move the
        // time on when the data reaches it.
        else if (ownSync)
            outcome.dateKept = KeepTimesAfterSync(item.fd.get(), item.times);
        // The read-back comes after the sync, so that it reads what the disk holds.
        if (outcome.error == 0 && item.sourceFd) {
            outcome.verify = VerifyFromDisk(item.sourceFd.get(), item.fd.get(), item.size);
            item.sourceFd.reset();
        }
        outcome.item = std::move(item);
        nameOne(outcome);
        step.synced.push_back(std::move(outcome));
    }
    return step;
}

void CommitQueue::syncFolders(std::vector<Outcome>& named) {
    // The new names are on the disk too before anyone hears that the files are copied.
    std::vector<std::string> renamedIn; // one target per folder whose entries changed
    for (const auto& outcome : named) {
        const std::string folder = FolderOf(outcome.item.target);
        if (outcome.error == 0 && outcome.verify.same() &&
            std::none_of(renamedIn.begin(), renamedIn.end(),
                         [&](const std::string& t) { return FolderOf(t) == folder; }))
            renamedIn.push_back(outcome.item.target);
    }
    for (const auto& target : renamedIn) {
        const IoResult synced = SyncFolderOf(target);
        if (synced)
            continue;
        const std::string folder = FolderOf(target);
        for (auto& outcome : named) {
            if (outcome.error == 0 && outcome.verify.same() && FolderOf(outcome.item.target) == folder) {
                outcome.error = synced.error();
                outcome.folderSyncFailed = true;
            }
        }
    }
}

std::vector<CommitQueue::Outcome> CommitQueue::nameSynced(Step step) {
    // The named copies lose their marks with the next step (or at the end of the batch).
    {
        std::lock_guard guard(m_mutex);
        for (const Outcome& outcome : step.synced)
            if (outcome.error == 0 && outcome.verify.same())
                m_toUnmark.push_back(outcome.item.target);
    }
    m_named = std::move(step.synced);
    return std::move(step.named);
}

void CommitQueue::nameOne(Outcome& outcome) {
    // A complete copy keeps its mark until it has its name: killed before, it is still known as
    // this program's partial file.
    Item& item = outcome.item;
    // After a failed sync the cache may show pages the disk never got: a resume must not trust them.
    if (outcome.error != 0)
        (void)ReturnToUnfinished(item.fd.get(), item.durableUpTo, item.stamp);
    if (item.fd.close() != 0 && outcome.error == 0) {
        outcome.error = errno;
        (void)ReturnToUnfinished(item.partial, item.durableUpTo, item.stamp);
    }
    if (outcome.error != 0 || !outcome.verify.same())
        return;
    if (const IoResult renamed = MoveReplacing(item.partial, item.target); renamed) {
        item.lock.release(); // named: the claim has done its work
    } else {
        outcome.error = renamed.error();
        outcome.renameFailed = true;
    }
}

} // namespace vxn
