#include "resizer/core/numbertext.h"

#include <charconv>
#include <cmath>

namespace resizer {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::size_t skipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    return pos;
}

} // namespace

std::size_t NumberText::numberLength(std::string_view text, std::size_t pos) {
    std::size_t i = pos;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        std::size_t j = i + 1;
        std::size_t fraction = 0;
        while (j < text.size() && isDigit(text[j])) {
            ++j;
            ++fraction;
        }
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0)
        return 0;
    // An exponent counts only with at least one digit; "2e" is the number 2 followed by a letter.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i - pos;
}

std::optional<long double> NumberText::parse(std::string_view number) {
    // from_chars takes no leading "+"; it is dropped here, the sign being the only thing it can carry.
    if (!number.empty() && number.front() == '+')
        number.remove_prefix(1);
    long double value = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return value;
}

std::optional<long double> NumberText::leadingNumber(std::string_view text) {
    const std::size_t pos = skipBlanks(text, 0);
    const std::size_t length = numberLength(text, pos);
    if (length == 0)
        return std::nullopt;
    return parse(text.substr(pos, length));
}

std::optional<long double> NumberText::wholeNumber(std::string_view text) {
    const std::size_t pos = skipBlanks(text, 0);
    const std::size_t length = numberLength(text, pos);
    if (length == 0 || skipBlanks(text, pos + length) != text.size())
        return std::nullopt;
    return parse(text.substr(pos, length));
}

std::optional<std::int64_t> NumberText::hexSuffixValue(std::string_view text) {
    if (text.empty() || (text.back() != 'h' && text.back() != 'H'))
        return std::nullopt;
    text.remove_suffix(1);
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (char c : text) {
        const int d = hexDigit(c);
        if (d < 0)
            break;
        if (value >> 60)
            return std::nullopt; // a 17th significant digit: beyond 64 bits
        value = (value << 4) | static_cast<std::uint64_t>(d);
        ++digits;
    }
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
