#pragma once

#include "engine/queue/queueentry.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vxn {

/// Past this many separate runs of rows, one pass over a whole list is cheaper than a removal per run.
inline constexpr int kMaxRemovalRuns = 64;

/// Rows in ascending order as runs of neighbours, each (first, last), top down.
inline std::vector<std::pair<int, int>> RowRuns(const std::vector<int>& sortedRows) {
    std::vector<std::pair<int, int>> runs;
    for (const int row : sortedRows) {
        if (!runs.empty() && runs.back().second == row - 1)
            runs.back().second = row;
        else
            runs.emplace_back(row, row);
    }
    return runs;
}

/// Items in list order, each found by its id without a scan. A copy batch takes items from near the
/// top one by one and a user inserts or removes runs anywhere, so inserting and erasing move only the
/// shorter side of the list: each item has a slot, its row being slot - top, and the rows above a
/// change move the top with them.
///
/// `Item` has a member `id` of type EntryId. Not thread-safe: its owner locks.
template <class Item> class EntrySequence {
  public:
    int size() const { return int(m_items.size()); }
    bool empty() const { return m_items.empty(); }
    Item& at(int row) { return m_items[std::size_t(row)]; }
    const Item& at(int row) const { return m_items[std::size_t(row)]; }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    /// The row of the item with this id, -1 when there is none.
    int rowOf(EntryId id) const {
        const auto found = m_slotById.find(id);
        return found == m_slotById.end() ? -1 : int(found->second - m_top);
    }

    /// Inserts `items`, in their order, before row `at` (size(): at the end).
    void insert(int at, std::vector<Item>& items) {
        const int n = size();
        const std::int64_t k = std::int64_t(items.size());
        // Grown geometrically: a reserve of exactly what is needed rehashes the whole map at every
        // insert that grows the list, which made a long list given in slices quadratic.
        const std::size_t needed = std::size_t(n + k);
        if (double(needed) > double(m_slotById.bucket_count()) * double(m_slotById.max_load_factor()))
            m_slotById.reserve(std::max(needed, 2 * m_slotById.size()));
        if (at < n - at) {
            m_top -= k;
            for (int row = 0; row < at; ++row)
                m_slotById[this->at(row).id] -= k;
        } else {
            for (int row = at; row < n; ++row)
                m_slotById[this->at(row).id] += k;
        }
        for (std::int64_t j = 0; j < k; ++j)
            m_slotById[items[std::size_t(j)].id] = m_top + at + j;
        m_items.insert(m_items.begin() + at, std::make_move_iterator(items.begin()),
                       std::make_move_iterator(items.end()));
    }

    /// Erases rows `first` to `last`, both included.
    void erase(int first, int last) {
        const int n = size();
        const std::int64_t k = last - first + 1;
        for (int row = first; row <= last; ++row)
            m_slotById.erase(at(row).id);
        if (first < n - 1 - last) {
            m_top += k;
            for (int row = 0; row < first; ++row)
                m_slotById[at(row).id] += k;
        } else {
            for (int row = last + 1; row < n; ++row)
                m_slotById[at(row).id] -= k;
        }
        m_items.erase(m_items.begin() + first, m_items.begin() + last + 1);
    }

    /// Keeps the items `keep` says yes to, in order: one pass, for removals spread over the list.
    template <class Keep> void keepOnly(Keep keep) {
        std::deque<Item> kept;
        for (Item& item : m_items)
            if (keep(item))
                kept.push_back(std::move(item));
        m_items = std::move(kept);
        rebuildSlots();
    }

    void clear() {
        m_items.clear();
        rebuildSlots();
    }

  private:
    void rebuildSlots() {
        m_slotById.clear();
        m_top = 0;
        for (std::size_t row = 0; row < m_items.size(); ++row)
            m_slotById.emplace(m_items[row].id, std::int64_t(row));
    }

    std::deque<Item> m_items;
    std::unordered_map<EntryId, std::int64_t> m_slotById;
    std::int64_t m_top = 0;
};

} // namespace vxn
