#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vxn {

/// A file of a batch whose partial file or damage map would be named like the target of a file
/// before it ("x.vx" then "x": the finished copy of "x.vx" holds the name that the copy of "x"
/// writes into).
struct NameCollision {
    std::size_t index = 0; ///< of the file that cannot be copied
    std::size_t other = 0; ///< of the earlier file whose target holds the name
    std::string name;      ///< the path both would use
};

/// The collisions among `targets` (the batch's targets in the order they are copied). Copying a
/// target after the file whose partial name it is works (that copy's partial file has its final name
/// by then); the other way round it cannot, so only that way is a collision.
std::vector<NameCollision> FindNameCollisions(const std::vector<std::string>& targets);

} // namespace vxn
