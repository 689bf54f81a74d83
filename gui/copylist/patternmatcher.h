#pragma once

#include <QString>

#include <vector>

namespace vxn::gui {

// The wildcard language of the selection commands: ? one character, * any run, # one digit,
// [list] / [!list] one character in / not in a list that may hold ranges such as a-z. The pattern
// must cover the whole text. Pattern and text are compared in lower case, so letters match
// regardless of case (and a range written A-Z becomes a-z). A malformed pattern (an unclosed "[",
// a backwards range) matches nothing.
class PatternMatcher {
  public:
    explicit PatternMatcher(const QString& pattern);

    bool isValid() const { return m_valid; }
    bool matches(const QString& text) const;

  private:
    struct Range {
        char32_t first;
        char32_t last;
    };
    struct Token {
        enum class Kind { Literal, AnyOne, AnyRun, Digit, Group } kind;
        char32_t ch = 0;           // Literal
        bool negated = false;      // Group
        std::vector<Range> ranges; // Group; a single character is a range of one
    };

    bool parse(const std::u32string& pattern);
    static bool matchesOne(const Token& token, char32_t c);

    std::vector<Token> m_tokens;
    bool m_valid = false;
};

} // namespace vxn::gui
