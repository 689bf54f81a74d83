#include "gui/copylist/patternmatcher.h"
#include "gui/copylist/patternselection.h"

#include <gtest/gtest.h>

namespace vxn::gui {

namespace {

struct MatchCase {
    const char* pattern;
    const char* text;
    bool matches;
};

std::ostream& operator<<(std::ostream& os, const MatchCase& c) {
    return os << "'" << c.pattern << "' vs '" << c.text << "' -> " << c.matches;
}

class PatternMatcherTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(PatternMatcherTest, MatchesWholeText) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(PatternMatcher(QString::fromUtf8(c.pattern)).matches(QString::fromUtf8(c.text)), c.matches);
}

const MatchCase kCases[] = {
    // The whole text must be covered.
    {"abc", "abc", true},
    {"abc", "abcd", false},
    {"bc", "abc", false},
    {"", "", true},
    {"", "a", false},
    // Letters match regardless of case, on either side.
    {"*.TXT", "a.txt", true},
    {"*.txt", "B.Txt", true},
    {"ÄBC", "äbc", true},
    // ? takes exactly one character, a dot or separator included.
    {"a?c", "abc", true},
    {"a?c", "a.c", true},
    {"a?c", "a/c", true},
    {"a?c", "a\\c", true},
    {"a?c", "ac", false},
    {"a?c", "abbc", false},
    // * takes any run, the empty one and separators included.
    {"*", "anything at all", true},
    {"*", "", true},
    {"a*", "a", true},
    {"*report*", "/docs/report1.doc", true},
    {"report*", "/docs/report1.doc", false},
    {"*/report*", "/docs/report1.doc", true},
    {"a*b*c", "axxbyyc", true},
    {"a*b*c", "axxbyy", false},
    {"*a*a", "banana", true},
    {"**", "x", true},
    // # is one decimal digit.
    {"file#.txt", "file1.txt", true},
    {"file#.txt", "filex.txt", false},
    {"file#.txt", "file10.txt", false},
    {"##", "09", true},
    // Groups and negated groups take exactly one character.
    {"[abc].txt", "b.txt", true},
    {"[abc].txt", "d.txt", false},
    {"[!abc].txt", "d.txt", true},
    {"[!abc].txt", "a.txt", false},
    {"[!abc].txt", ".txt", false},
    // Ranges by character code, written in capitals they become lower case.
    {"[a-c]x", "bx", true},
    {"[a-c]x", "dx", false},
    {"[A-Z]", "q", true},
    {"[0-9][0-9]", "42", true},
    {"[!0-9]", "5", false},
    {"[a-cx-z]", "y", true},
    // A hyphen at either end of a group stands for itself.
    {"[-a]", "-", true},
    {"[a-]", "-", true},
    {"[!-a]", "-", false},
    {"[!-a]", "b", true},
    // Special characters taken literally by putting each alone in a group.
    {"[[]old].txt", "[old].txt", true},
    {"[old].txt", "o.txt", true},
    {"[old].txt", "l.txt", true},
    {"[old].txt", "d.txt", true},
    {"[old].txt", "[old].txt", false},
    {"[?]", "?", true},
    {"[?]", "a", false},
    {"[*]", "*", true},
    {"[*]", "ab", false},
    {"[#]", "#", true},
    {"[#]", "1", false},
    // ] and ! outside a group are ordinary characters; ! inside but not first too.
    {"a]", "a]", true},
    {"!a", "!a", true},
    {"[a!]", "!", true},
    // Malformed patterns match nothing.
    {"[abc", "a", false},
    {"[abc", "[abc", false},
    {"*[", "x[", false},
    {"[z-a]", "m", false},
    {"[z-a]", "z", false},
};

INSTANTIATE_TEST_SUITE_P(Language, PatternMatcherTest, ::testing::ValuesIn(kCases));

TEST(PatternMatcherValidity, MalformedPatternsAreInvalid) {
    EXPECT_FALSE(PatternMatcher(QStringLiteral("[abc")).isValid());
    EXPECT_FALSE(PatternMatcher(QStringLiteral("[9-0]")).isValid());
    EXPECT_TRUE(PatternMatcher(QStringLiteral("[0-9]")).isValid());
}

TEST(PatternMatcherSpeed, ManyStarsStayLinearEnough) {
    // Backtracking only to the last star keeps a hostile pattern quick; a naive recursive
    // matcher would take exponential time here.
    const QString text(5000, QLatin1Char('a'));
    EXPECT_FALSE(PatternMatcher(QStringLiteral("*a*a*a*a*a*a*a*a*a*a*b")).matches(text));
}

TEST(PatternSelection, PromptExplainsTheLanguageLineByLine) {
    const QString expected = QString::fromUtf8("Enter pattern to select\n"
                                               "\n"
                                               "Characters in pattern:\n"
                                               "\n"
                                               "?   Any single character.\n"
                                               "*   Zero or more characters.\n"
                                               "#   Any single digit (0\u20139).\n"
                                               "[charlist]  Any single character in charlist.\n"
                                               "[!charlist] Any single character not in charlist.\n");
    EXPECT_EQ(PatternSelection::promptText(QStringLiteral("Enter pattern to select")), expected);
}

TEST(PatternSelection, MatchingRowsAreTheMatchingTextsInOrder) {
    const QStringList texts = {"a.txt", "b.doc", "C.TXT", "d.txt.bak"};
    EXPECT_EQ(PatternSelection::matchingRows(texts, QStringLiteral("*.txt")), (QList<int>{0, 2}));
    EXPECT_EQ(PatternSelection::matchingRows(texts, QStringLiteral("*")), (QList<int>{0, 1, 2, 3}));
    EXPECT_TRUE(PatternSelection::matchingRows(texts, QString()).isEmpty()); // Cancel
    EXPECT_TRUE(PatternSelection::matchingRows(texts, QStringLiteral("[")).isEmpty());
}

} // namespace

} // namespace vxn::gui
