/*
 * Checks that EscapeReportLine writes control characters as C-style escapes and leaves every other
 * byte alone, and that UnescapeReportLine exactly undoes it while refusing text the escaper could
 * not have written.
 */
#include "engine/copy/reportescape.h"

#include <gtest/gtest.h>

using namespace vxn;

// Named escapes are used where C has one, other controls and DEL become three-digit octal, and a
// backslash is doubled so the line reads back. The two-byte UTF-8 forms of C1 controls are escaped
// byte by byte, while bytes that are not valid UTF-8 and a lone lead byte at the end pass through.
TEST(ReportEscape, ControlCharactersBecomeEscapesAndTheRestStaysAsItIs) {
    const struct {
        const char* what;
        std::string line;
        std::string shown;
    } cases[] = {
        {"a plain report line", "[12:00:00] /src/a.txt: File copied!", "[12:00:00] /src/a.txt: File copied!"},
        {"newline", "a\nb", R"(a\nb)"},
        {"carriage return", "a\rb", R"(a\rb)"},
        {"tab", "a\tb", R"(a\tb)"},
        {"the other named ones", "\a\b\v\f", R"(\a\b\v\f)"},
        {"clear screen", "\x1b[2J", R"(\033[2J)"},
        {"delete", "a\x7f", R"(a\177)"},
        {"nul and other controls in octal", std::string("\0\x01\x1f", 3), R"(\000\001\037)"},
        {"a backslash is doubled", R"(c:\a.txt)", R"(c:\\a.txt)"},
        {"C1 control in UTF-8 (CSI)",
         "a\xc2\x9b"
         "2Jb",
         R"(a\302\2332Jb)"},
        {"C1 control in UTF-8 (NEL)", "a\xc2\x85z", R"(a\302\205z)"},
        {"the first and last C1 controls", "\xc2\x80\xc2\x9f", R"(\302\200\302\237)"},
        {"no-break space, the first printable after them", "a\xc2\xa0z", "a\xc2\xa0z"},
        {"UTF-8 letters", "caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x98\x80",
         "caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x98\x80"},
        {"bytes that are not UTF-8", "a\xff\xfe\x9b z", "a\xff\xfe\x9b z"},
        {"a lead byte at the end", "a\xc2", "a\xc2"},
        {"an empty line", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeReportLine(c.line), c.shown) << c.what;
        EXPECT_EQ(UnescapeReportLine(c.shown), c.line) << c.what << ", read back";
    }
}

// Rejected: a lone trailing backslash, an unknown letter, octal with too few digits or a non-octal
// digit, a value above 0377, and a hex escape.
TEST(ReportEscape, TextNoEscapeWroteIsNotReadBack) {
    for (const std::string text : {R"(a\)", R"(\q)", R"(\12)", R"(\400)", R"(\08x)", R"(\x41)"})
        EXPECT_FALSE(UnescapeReportLine(text).has_value()) << text;
}
