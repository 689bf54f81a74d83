#include "engine/copy/namecollisions.h"

#include "engine/copy/damagemap.h"
#include "engine/io/paths.h"

#include <unordered_map>

namespace vxn {

std::vector<NameCollision> FindNameCollisions(const std::vector<std::string>& targets) {
    std::vector<NameCollision> found;
    std::unordered_map<std::string, std::size_t> earlier; // target -> the first file that has it
    earlier.reserve(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        bool refused = false;
        for (const std::string& name : {PartialPathOf(targets[i]), DamageMapPathOf(targets[i])}) {
            if (const auto hit = earlier.find(name); hit != earlier.end()) {
                found.push_back({i, hit->second, name});
                refused = true;
                break;
            }
        }
        // A refused file makes no target: the names it would hold stay free for later files.
        if (!refused)
            earlier.emplace(targets[i], i);
    }
    return found;
}

} // namespace vxn
