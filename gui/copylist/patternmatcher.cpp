/*
 * Compiles a wildcard pattern once into a list of tokens, then checks whole texts against it with
 * a greedy scan that backtracks only to the last star. Pattern and text are both lowered and
 * turned into UTF-32 code points, so each token is compared with one whole character and never
 * with half of a surrogate pair. When parsing fails, the token list is emptied and the matcher is
 * marked invalid, so matches() returns false for every text.
 */
#include "gui/copylist/patternmatcher.h"

#include <QList>

namespace vxn::gui {

namespace {

// The text is lowered before it is split into code points. A character outside the basic plane
// therefore becomes a single char32_t, and "?" takes it whole.
std::u32string Lowered(const QString& s) {
    const QList<uint> ucs4 = s.toLower().toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

} // namespace

PatternMatcher::PatternMatcher(const QString& pattern) {
    m_valid = parse(Lowered(pattern));
    // Tokens parsed before the failure are dropped, so an invalid matcher holds nothing.
    if (!m_valid)
        m_tokens.clear();
}

bool PatternMatcher::parse(const std::u32string& p) {
    std::size_t i = 0;
    while (i < p.size()) {
        const char32_t c = p[i];
        Token t;
        if (c == U'?') {
            t.kind = Token::Kind::AnyOne;
            ++i;
        } else if (c == U'*') {
            t.kind = Token::Kind::AnyRun;
            ++i;
        } else if (c == U'#') {
            t.kind = Token::Kind::Digit;
            ++i;
        } else if (c == U'[') {
            t.kind = Token::Kind::Group;
            std::size_t j = i + 1;
            if (j < p.size() && p[j] == U'!') {
                t.negated = true;
                ++j;
            }
            // The group ends at the first "]" after the optional "!". In "[]a]" the group is
            // empty, and "a" and "]" follow as literals. An empty group matches no character, and
            // "[!]" matches any character.
            const std::size_t close = p.find(U']', j);
            if (close == std::u32string::npos)
                return false;
            // A hyphen stands for itself at either end of the group; between two characters it
            // makes a range.
            while (j < close) {
                const char32_t first = p[j];
                // The range's last character must come before "]". So in "[a-]" the hyphen is a
                // literal, and "[a-c-]" gives the range a-c plus a literal "-".
                if (j + 2 < close && p[j + 1] == U'-') {
                    const char32_t last = p[j + 2];
                    // A backwards range such as "z-a" makes the whole pattern invalid rather than
                    // empty.
                    if (first > last)
                        return false;
                    t.ranges.push_back({first, last});
                    j += 3;
                } else {
                    t.ranges.push_back({first, first});
                    ++j;
                }
            }
            i = close + 1;
        } else {
            t.kind = Token::Kind::Literal;
            t.ch = c;
            ++i;
        }
        m_tokens.push_back(std::move(t));
    }
    return true;
}

bool PatternMatcher::matchesOne(const Token& token, char32_t c) {
    switch (token.kind) {
    case Token::Kind::Literal:
        return c == token.ch;
    case Token::Kind::AnyOne:
        return true;
    case Token::Kind::Digit:
        return c >= U'0' && c <= U'9';
    case Token::Kind::Group: {
        bool inGroup = false;
        for (const Range& r : token.ranges)
            if (c >= r.first && c <= r.last) {
                inGroup = true;
                break;
            }
        // The negation flips the result: "[!0-9]" accepts "x" and rejects "5".
        return inGroup != token.negated;
    }
    case Token::Kind::AnyRun:
        // This case is never reached from matches(), which handles "*" before it calls
        // matchesOne().
        break;
    }
    return false;
}

bool PatternMatcher::matches(const QString& text) const {
    if (!m_valid)
        return false;
    const std::u32string s = Lowered(text);

    // Every token but "*" takes exactly one character, so the classic scan that backtracks only to
    // the last "*" seen is complete and runs in O(pattern x text) at worst.
    std::size_t ti = 0, si = 0;
    std::size_t starToken = std::u32string::npos, starText = 0;
    while (si < s.size()) {
        // Remember where the star is and where the text stood. The star first takes no characters
        // at all.
        if (ti < m_tokens.size() && m_tokens[ti].kind == Token::Kind::AnyRun) {
            starToken = ti++;
            starText = si;
        } else if (ti < m_tokens.size() && matchesOne(m_tokens[ti], s[si])) {
            ++ti;
            ++si;
        } else if (starToken != std::u32string::npos) {
            ti = starToken + 1;
            si = ++starText;
        } else {
            return false;
        }
    }
    // Stars left over after the text ends match nothing, so "a*" still accepts "a".
    while (ti < m_tokens.size() && m_tokens[ti].kind == Token::Kind::AnyRun)
        ++ti;
    return ti == m_tokens.size();
}

} // namespace vxn::gui
