#pragma once

#include "engine/queue/queueentry.h"

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace vxn {

/// Finds a queue entry by its source without a second copy of every path: entries are filed under
/// their path's hash, and a hit is confirmed against the path the entry itself holds. For a long
/// list that is a tenth of what a map from path to entry takes.
template <class Hash = std::hash<std::string>> class BasicSourceIndex {
  public:
    /// `sourceOf(id)` gives the path of entry `id`, or nullptr when there is none.
    template <class SourceOf>
    std::optional<EntryId> find(const std::string& source, SourceOf sourceOf) const {
        const auto [first, last] = m_ids.equal_range(HashOf(source));
        for (auto it = first; it != last; ++it)
            if (const std::string* held = sourceOf(it->second); held && *held == source)
                return it->second;
        return std::nullopt;
    }
    void add(const std::string& source, EntryId id) { m_ids.emplace(HashOf(source), id); }
    void remove(const std::string& source, EntryId id) {
        const auto [first, last] = m_ids.equal_range(HashOf(source));
        for (auto it = first; it != last; ++it) {
            if (it->second == id) {
                m_ids.erase(it);
                return;
            }
        }
    }
    void clear() { m_ids.clear(); }

  private:
    static std::size_t HashOf(const std::string& source) { return Hash{}(source); }

    std::unordered_multimap<std::size_t, EntryId> m_ids;
};

using SourceIndex = BasicSourceIndex<>;

} // namespace vxn
