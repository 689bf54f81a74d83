#include "resizer/core/numbertext.h"

#include <charconv>
#include <cmath>

namespace resizer {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    return pos;
}

// The number `text` begins with: a sign, digits with an optional point, an optional exponent (which
// counts only with a digit: "2e" is 2 followed by a letter). Sets `length` to the characters it spans.
// nullopt when the text begins with no number or the number is beyond the long double range.
std::optional<long double> ReadNumber(std::string_view text, std::size_t& length) {
    // from_chars also reads "inf" and "nan", which are no numbers here: after the sign comes a digit or
    // the point, or nothing is read.
    const std::size_t signLength = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (signLength == text.size())
        return std::nullopt;
    const char next = text[signLength];
    if (!((next >= '0' && next <= '9') || next == '.'))
        return std::nullopt;
    // from_chars takes a "-" but no "+"; a "+" says nothing, so reading starts after it.
    const char* const first = text.data() + (text[0] == '+' ? 1 : 0);
    long double value = 0;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error != std::errc())
        return std::nullopt;
    length = static_cast<std::size_t>(end - text.data());
    return value;
}

} // namespace

std::optional<long double> NumberText::leadingNumber(std::string_view text) {
    std::size_t length = 0;
    return ReadNumber(text.substr(SkipBlanks(text, 0)), length);
}

std::optional<long double> NumberText::wholeNumber(std::string_view text) {
    const std::size_t pos = SkipBlanks(text, 0);
    std::size_t length = 0;
    const auto value = ReadNumber(text.substr(pos), length);
    if (!value || SkipBlanks(text, pos + length) != text.size())
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> NumberText::hexSuffixValue(std::string_view text) {
    if (text.empty() || (text.back() != 'h' && text.back() != 'H'))
        return std::nullopt;
    text.remove_suffix(1);
    // Reads up to the first character that is no hexadecimal digit. No digit at all leaves the value
    // at 0; a 17th significant digit is beyond 64 bits.
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error == std::errc::result_out_of_range)
        return std::nullopt;
    const auto digits = end - text.data();
    if (digits <= 8)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return static_cast<std::int64_t>(value);
}

std::optional<std::int64_t> NumberText::roundToWhole(long double value) {
    // rint rounds in the current mode, which is round-half-to-even unless someone changed it.
    const long double whole = std::rint(value);
    constexpr long double limit = 9223372036854775808.0L; // 2^63, exact in long double
    if (!(whole >= -limit && whole < limit))
        return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

} // namespace resizer
