#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace resizer {

// How the position fields read numbers: the number a text begins with, a text that is one number as a
// whole, the hexadecimal "h" suffix, and rounding to a whole position. Locale-independent ("." is the
// decimal point whatever the desktop's language), so a field reads the same for every user.
class NumberText {
  public:
    // The number the text begins with, blanks before it allowed ("12abc" is 12, " -2.5" is -2.5,
    // "1e3" is 1000); nullopt when it begins with none or the number is beyond the long double range.
    static std::optional<long double> leadingNumber(std::string_view text);

    // The value when the whole text, blanks around it allowed, is one number; nullopt otherwise.
    static std::optional<long double> wholeNumber(std::string_view text);

    // For a text ending in "h" or "H": the hexadecimal digits before the suffix, read up to the first
    // other character (none gives 0). Up to 8 digits are a 32-bit two's-complement constant
    // (FFFFFFFFh is -1); 9 to 16 digits a 64-bit one, so 080000000h is 2147483648. nullopt when the
    // text has no suffix or the digits do not fit in 64 bits.
    static std::optional<std::int64_t> hexSuffixValue(std::string_view text);

    // Rounds to the nearest whole number, a half to the even neighbour (2.5 is 2, 3.5 is 4); nullopt
    // when the result is outside the signed 64-bit range.
    static std::optional<std::int64_t> roundToWhole(long double value);
};

} // namespace resizer
