#pragma once

#include <cstdint>
#include <string>

namespace resizer {

// One entry of the part list: a byte range of the source, positions counted from 1, end inclusive.
// 64-bit throughout, so parts of files beyond 2 GiB are described exactly.
struct FilePart {
    std::int64_t start = 1;
    std::int64_t end = 1;
    std::int64_t size = 1; // end - start + 1

    // The text List1 shows: "from 5 to 9 with size 5".
    std::string displayText() const;
};

} // namespace resizer
