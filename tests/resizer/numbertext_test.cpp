/*
 * Checks the NumberText helpers that turn field text into numbers. leadingNumber reads the decimal
 * number a text begins with, wholeNumber accepts a text only when it is one number with optional
 * surrounding spaces, hexSuffixValue reads hex digits that end in h, and roundToWhole rounds a
 * long double to a 64-bit integer with halves to even. Each test walks a table of inputs, and an
 * empty optional marks a text or value that is rejected.
 */
#include "resizer/core/numbertext.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using resizer::NumberText;

namespace {

struct NumberCase {
    const char* text;
    // An empty optional means the text must not be read as a number.
    std::optional<long double> expected;
};

TEST(NumberText, LeadingNumberReadsTheNumberATextBeginsWith) {
    // Reading stops at the first character that cannot continue the number. So "1,000" and "1 000"
    // give 1, "0x10" gives just the 0, and an exponent with no digits ("2e", "2e-") is dropped. A
    // value beyond the range of long double, such as 1e99999, is rejected.
    const NumberCase cases[] = {
        {"12", 12},
        {"  12abc", 12},
        {"\t7", 7},
        {"-3", -3},
        {"+4", 4},
        {"2.5", 2.5},
        {".5", 0.5},
        {"5.", 5},
        {"1e3", 1000},
        {"1E+2x", 100},
        {"2e", 2},
        {"2e-", 2},
        {"1,000", 1},
        {"1 000", 1},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"-.e5", std::nullopt},
        {"x12", std::nullopt},
        // Words the C library reads as numbers are none here.
        {"inf", std::nullopt},
        {"-infinity", std::nullopt},
        {"nan", std::nullopt},
        {"+-1", std::nullopt},
        {"0x10", 0},
        {"1e99999", std::nullopt},
        {"9223372036854775807", 9223372036854775807.0L},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberText::leadingNumber(c.text), c.expected) << '"' << c.text << '"';
}

TEST(NumberText, WholeNumberAcceptsOnlyANumberAsAWhole) {
    // Spaces around the number are allowed, but any other leftover character, a second number or a
    // blank text rejects the whole text.
    const NumberCase cases[] = {
        {"12", 12},           {" 12 ", 12},          {"-1.5", -1.5},
        {"1e2", 100},         {"12a", std::nullopt}, {"", std::nullopt},
        {"  ", std::nullopt}, {"1 2", std::nullopt}, {"h", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberText::wholeNumber(c.text), c.expected) << '"' << c.text << '"';
}

TEST(NumberText, HexSuffixReadsDigitsBeforeTheH) {
    constexpr auto max64 = std::numeric_limits<std::int64_t>::max();
    const struct {
        const char* text;
        // The cases fix the rules. Up to 8 digits wrap as a 32-bit signed value, so FFFFFFFF gives
        // -1, while a longer text is read in 64 bits, and leading zeros count toward that length.
        // Digits stop at the first non-hex character ("1G2h" gives 1). The last character must be
        // h, so a trailing space fails. A value above 64 bits fails even though 20 digits with
        // leading zeros still give 1.
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"1Fh", 31},
        {"FFh", 255},
        {"ffH", 255},
        {"10h", 16},
        {"h", 0},
        {"FFFFFFFFh", -1},
        {"7FFFFFFFh", 2147483647},
        {"80000000h", -2147483648LL},
        // More than 8 digits read as a 64-bit constant: the way to reach positions past 2 GiB.
        {"080000000h", 2147483648LL},
        {"100000000h", 4294967296LL},
        {"0FFFFFFFFh", 4294967295LL},
        {"abcdefh", 0xABCDEF},
        {"aBcDeF0123456789h", static_cast<std::int64_t>(0xABCDEF0123456789ULL)},
        {"7FFFFFFFFFFFFFFFh", max64},
        {"8000000000000000h", std::numeric_limits<std::int64_t>::min()},
        {"FFFFFFFFFFFFFFFFh", -1},
        {"00000000000000000001h", 1},
        {"1G2h", 1},
        {"G1h", 0},
        {"-1h", 0},
        {"0x1Fh", 0},
        {"10000000000000000h", std::nullopt},
        {"FFFFFFFFFFFFFFFF0h", std::nullopt},
        {"12", std::nullopt},
        {"", std::nullopt},
        {"1Fh ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberText::hexSuffixValue(c.text), c.expected) << '"' << c.text << '"';
}

TEST(NumberText, RoundToWholeRoundsHalvesToEvenWithin64Bits) {
    const struct {
        long double value;
        // 9223372036854775808.0L is 2^63, one past the largest int64, so it is rejected, while
        // -2^63 fits exactly. Infinity and NaN are rejected as well.
        std::optional<std::int64_t> expected;
    } cases[] = {
        {2.5L, 2},
        {3.5L, 4},
        {0.5L, 0},
        {1.5L, 2},
        {-0.5L, 0},
        {-2.5L, -2},
        {2.4999L, 2},
        {7, 7},
        {-9223372036854775808.0L, std::numeric_limits<std::int64_t>::min()},
        {9223372036854775807.0L, std::numeric_limits<std::int64_t>::max()},
        {9223372036854775808.0L, std::nullopt},
        {1e30L, std::nullopt},
        {std::numeric_limits<long double>::infinity(), std::nullopt},
        {std::numeric_limits<long double>::quiet_NaN(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberText::roundToWhole(c.value), c.expected) << static_cast<double>(c.value);
}

} // namespace
