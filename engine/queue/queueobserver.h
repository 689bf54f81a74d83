#pragma once

#include "engine/queue/queueentry.h"

#include <cstdint>
#include <vector>

namespace vxn {

/// Hears every change of a CopyQueue, in the order the changes were made. Called on the thread that
/// made the change, after the queue's lock is released: an observer that lives on another thread
/// passes the change on to it. It may read the queue, but must not change it from inside a call.
class QueueObserver {
  public:
    virtual ~QueueObserver() = default;

    /// `entries` were inserted, in this order, right before the entry `before` (kNoEntry: at the end).
    virtual void entriesAdded(EntryId before, const std::vector<QueueEntry>& entries) = 0;
    virtual void entriesRemoved(const std::vector<EntryId>& ids) = 0;
    /// The check mark, target, copying state or last outcome of these entries changed.
    virtual void entriesChanged(const std::vector<QueueEntry>& entries) = 0;
    /// Every entry left.
    virtual void queueCleared() = 0;
    /// Bytes of the entry's copy are on the disk (`done` of `size`); at the copy's pace, not per block.
    virtual void progressChanged(EntryId id, std::int64_t done, std::int64_t size) {
        (void)id;
        (void)done;
        (void)size;
    }
};

} // namespace vxn
