#pragma once

#include "resizer/core/filepart.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace resizer {

// The rules behind the two position fields ("Make part from" and "to"): the hexadecimal "h" suffix,
// the part-size hint, and the part that "Ok" adds. Kept apart from the window so they can be checked
// without one.
class PositionRule {
  public:
    // The decimal text that replaces a field ending in "h" or "H" ("1Fh" gives "31"); nullopt when the
    // text has no suffix or its digits do not convert, in which case the text stays as it is.
    static std::optional<std::string> hexReplacement(std::string_view text);

    // The part size the hint shows after a change of one field; nullopt for "no part size".
    // `changed` is the text of the field that changed, `from` and `to` the texts of both fields.
    static std::optional<std::int64_t> partSize(std::string_view changed, std::string_view from,
                                                std::string_view to);
    // The same hint as English text: "Part size: N" or "no part size".
    static std::string partSizeText(std::string_view changed, std::string_view from, std::string_view to);

    // The part "Ok" adds from the two fields; nullopt when start, end or size would be below 1 or a
    // position does not fit in 64 bits.
    static std::optional<FilePart> partFromFields(std::string_view from, std::string_view to);
};

} // namespace resizer
