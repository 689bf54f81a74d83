#pragma once

#include "copyprogress.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace vxn {

/// Completed small files waiting to be made durable and renamed to their target names.
///
/// A complete partial file is renamed only after its data is on the disk. For a batch of small
/// files one sync per file would cost several times the copy itself, so their partial files stay
/// open here and a group of them is synced at once (one syncfs per file system), then renamed.
/// Until then they are ordinary partial files: after a crash, the journal still names them and a
/// resume completes them.
class CommitQueue {
public:
    struct Item {
        int fd = -1;
        std::string source;
        std::string partial;
        std::string target;
        std::int64_t size = 0;
    };
    /// A file that could not be synced or renamed, and why.
    struct Failure {
        Item item;
        int error = 0;
    };

    ~CommitQueue();

    void add(Item item);
    bool empty() const { return m_items.empty(); }
    bool holdsTarget(const std::string& target) const { return m_targets.count(target) != 0; }
    /// True when the group is old or large enough to be committed.
    bool due() const;

    /// Syncs and renames every queued file, in order. Returns the sources renamed, and the failures.
    std::vector<std::string> commit(std::vector<Failure>& failures);

private:
    std::vector<Item> m_items;
    std::unordered_set<std::string> m_targets;
    std::int64_t m_bytes = 0;
    Clock::time_point m_oldest;
};

} // namespace vxn
