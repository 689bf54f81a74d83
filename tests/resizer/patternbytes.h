#pragma once

#include <cstddef>
#include <string>

namespace resizer::test {

// `size` bytes in which no short run repeats at a nearby offset, so a part copied from the wrong
// position never matches by accident.
std::string PatternBytes(std::size_t size);

} // namespace resizer::test
