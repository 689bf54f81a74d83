#include "tests/resizer/patternbytes.h"

#include <cstdint>

namespace resizer::test {

std::string PatternBytes(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 2463534242u; // xorshift32: cheap, and no period within test sizes
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

} // namespace resizer::test
