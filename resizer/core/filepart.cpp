/*
 * Formats a part's inclusive byte range and size as list text.
 */
#include "resizer/core/filepart.h"

namespace resizer {

std::string FilePart::displayText() const {
    return "from " + std::to_string(start) + " to " + std::to_string(end) + " with size " +
           std::to_string(size);
}

} // namespace resizer
