#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace vxn {

/// The damage maps that target folders held when a batch first wrote into them, each folder listed
/// once. A fresh copy (no target, no partial file) looks for a map left without its file only where
/// its folder held one of that name: a batch of small files into a folder of thousands saves a
/// lookup per file. Maps appear only beside copies, and a copy that is there is looked at as
/// before, so what a listing misses is a map whose copy was removed while the batch ran.
class ListedMaps {
  public:
    /// False only when the folder of `mapPath`, as listed, held no map of that name (letter case
    /// aside). A folder that cannot be listed may hold anything.
    bool mayExist(const std::string& mapPath);
    /// The next batch lists the folders again.
    void clear() { m_folders.clear(); }

  private:
    /// Per folder: its map names in lower case, or nothing when it could not be listed.
    std::unordered_map<std::string, std::optional<std::unordered_set<std::string>>> m_folders;
};

} // namespace vxn
