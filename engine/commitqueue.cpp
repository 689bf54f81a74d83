#include "commitqueue.h"

#include "fileaccess.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vxn {
namespace {
// A group is committed at the latest after this time, count or size: small enough that the files
// appear under their names promptly, large enough that syncs are shared by many files.
constexpr auto kMaxAge = std::chrono::milliseconds(500);
constexpr std::size_t kMaxFiles = 512;
constexpr std::int64_t kMaxBytes = 64LL << 20;
} // namespace

CommitQueue::~CommitQueue()
{
    std::vector<Failure> ignored;
    commit(ignored);
}

void CommitQueue::add(Item item)
{
    if (m_items.empty())
        m_oldest = Clock::now();
    m_bytes += item.size;
    m_targets.insert(item.target);
    m_items.push_back(std::move(item));
}

bool CommitQueue::due() const
{
    return !m_items.empty() &&
           (m_items.size() >= kMaxFiles || m_bytes >= kMaxBytes || Clock::now() - m_oldest >= kMaxAge);
}

std::vector<std::string> CommitQueue::commit(std::vector<Failure>& failures)
{
    std::vector<std::string> renamed;
    if (m_items.empty())
        return renamed;

    // One syncfs per file system covers every queued file on it; where it reports an error, each
    // file is synced on its own to learn which ones failed.
    std::vector<dev_t> synced;
    bool groupFailed = false;
    for (const auto& item : m_items) {
        struct stat st {};
        if (::fstat(item.fd, &st) != 0) {
            groupFailed = true;
            continue;
        }
        bool seen = false;
        for (dev_t d : synced)
            seen = seen || d == st.st_dev;
        if (!seen) {
            synced.push_back(st.st_dev);
            if (::syncfs(item.fd) != 0)
                groupFailed = true;
        }
    }
    for (auto& item : m_items) {
        int error = 0;
        if (groupFailed && ::fdatasync(item.fd) != 0)
            error = errno;
        if (::close(item.fd) != 0 && error == 0)
            error = errno;
        item.fd = -1;
        if (error == 0 && !MoveReplacing(item.partial, item.target))
            error = errno != 0 ? errno : EACCES;
        if (error == 0)
            renamed.push_back(item.source);
        else
            failures.push_back({item, error});
    }
    m_items.clear();
    m_targets.clear();
    m_bytes = 0;
    return renamed;
}

} // namespace vxn
