/*
 * Checks the PositionRule helpers behind the two position fields. hexReplacement turns h-suffixed
 * text into decimal text, partSizeText builds the part-size label from both fields, partFromFields
 * turns both fields into a FilePart, and FilePart::displayText gives a part's list text. The
 * tables show how each helper reads text, rounds it and rejects it.
 */
#include "resizer/core/positionrule.h"

#include <gtest/gtest.h>

using resizer::FilePart;
using resizer::PositionRule;

namespace {

TEST(PositionRule, HexReplacementGivesDecimalTextOrLeavesTheTextAlone) {
    const struct {
        const char* text;
        // The decimal text follows hexSuffixValue, so FFFFFFFFh gives "-1". An empty optional
        // means the field text is left as typed, either because it has no h suffix or because it
        // does not fit in 64 bits.
        std::optional<std::string> expected;
    } cases[] = {
        {"1Fh", "31"},
        {"FFh", "255"},
        {"h", "0"},
        {"FFFFFFFFh", "-1"},
        {"100000000h", "4294967296"},
        {"12", std::nullopt},
        {"10000000000000000h", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PositionRule::hexReplacement(c.text), c.expected) << c.text;
}

TEST(PositionRule, PartSizeTextFollowsBothFields) {
    const struct {
        const char* changed;
        const char* from;
        const char* to;
        // "changed" names the field just edited, and that value must be positive. From the cases,
        // "to" is read by its leading number and "from" only as a whole number. The size is to -
        // from + 1, rounded once with halves to even. So 4294967296 - 2147483648 + 1 gives
        // 2147483649, while 1e30 cannot be rounded into 64 bits and gives no size.
        const char* expected;
    } cases[] = {
        {"1", "1", "1", "Part size: 1"},
        {"10", "1", "10", "Part size: 10"},
        {"4", "5", "4", "no part size"},
        {"5", "5", "4", "no part size"},
        {"0", "1", "0", "no part size"},
        {"-1", "1", "-1", "no part size"},
        {"abc", "1", "abc", "no part size"},
        {"", "1", "", "no part size"},
        // "to" counts by its leading number, "from" only as a whole number.
        {"12abc", "3", "12abc", "Part size: 10"},
        {"10", "5x", "10", "no part size"},
        {"5x", "5x", "10", "no part size"},
        // The size is rounded once, a half to even: 3 - 1.5 + 1 = 2.5.
        {"1.5", "1.5", "3", "Part size: 2"},
        {"3.5", "1", "3.5", "Part size: 4"},
        // Only the changed field has to be positive.
        {"5", "0", "5", "Part size: 6"},
        {"4294967296", "2147483648", "4294967296", "Part size: 2147483649"},
        {"9223372036854775807", "1", "9223372036854775807", "Part size: 9223372036854775807"},
        {"1e30", "1", "1e30", "no part size"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PositionRule::partSizeText(c.changed, c.from, c.to), c.expected)
            << "changed " << c.changed << " from " << c.from << " to " << c.to;
}

TEST(PositionRule, PartFromFieldsAcceptsOnlyPositivePositionsAndSizes) {
    const struct {
        const char* from;
        const char* to;
        // Both fields are read by their leading number and each is rounded with halves to even
        // before the size is taken. So "2.5" and "3.5" give 2 and 4 with size 3, "0.5" rounds to 0
        // and is rejected, and "1.5" rounds to 2, which is past "to" = 1.
        std::optional<FilePart> expected;
    } cases[] = {
        {"1", "1", FilePart{1, 1, 1}},
        {"3x", "7y", FilePart{3, 7, 5}},
        {"2.5", "3.5", FilePart{2, 4, 3}},
        {"2147483648", "4294967296", FilePart{2147483648LL, 4294967296LL, 2147483649LL}},
        {"1", "9223372036854775807", FilePart{1, 9223372036854775807LL, 9223372036854775807LL}},
        {"5", "4", std::nullopt},
        {"0", "4", std::nullopt},
        {"abc", "4", std::nullopt},
        {"1", "", std::nullopt},
        {"0.5", "1", std::nullopt},
        {"1.5", "1", std::nullopt},
        {"-1", "-1", std::nullopt},
        {"1", "1e30", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto part = PositionRule::partFromFields(c.from, c.to);
        // ASSERT ends the test on a mismatch, so the fields below are read only when both
        // optionals hold a part.
        ASSERT_EQ(part.has_value(), c.expected.has_value()) << c.from << " to " << c.to;
        if (part) {
            EXPECT_EQ(part->start, c.expected->start);
            EXPECT_EQ(part->end, c.expected->end);
            EXPECT_EQ(part->size, c.expected->size);
        }
    }
}

TEST(PositionRule, DisplayTextNamesStartEndAndSize) {
    EXPECT_EQ((FilePart{2147483648LL, 4294967296LL, 2147483649LL}).displayText(),
              "from 2147483648 to 4294967296 with size 2147483649");
}

} // namespace
