/*
 * Turns a report line into one without control bytes and back again: a backslash is doubled, C0
 * controls and DEL become a named escape or a three-digit octal one, and a C1 control in its UTF-8
 * form (0xC2 then 0x80 to 0x9F) becomes two octal escapes. UnescapeReportLine undoes each of these
 * and returns nothing for a line it cannot have come from.
 */
#include "engine/copy/reportescape.h"

namespace vxn {
namespace {

bool IsC1InUtf8(unsigned char lead, unsigned char next) {
    return lead == 0xC2 && next >= 0x80 && next <= 0x9F;
}

void AppendEscaped(std::string& out, unsigned char c) {
    static const char kNamed[] = "abtnvfr"; // 0x07 to 0x0D
    out += '\\';
    if (c >= 0x07 && c <= 0x0D) {
        out += kNamed[c - 0x07];
        return;
    }
    // One octal digit per three bits, highest first: 0x1B (27) gives 0, 3, 3, written as "\033".
    out += static_cast<char>('0' + (c >> 6));
    out += static_cast<char>('0' + ((c >> 3) & 7));
    out += static_cast<char>('0' + (c & 7));
}

} // namespace

std::string EscapeReportLine(const std::string& line) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            AppendEscaped(out, c);
        } else if (i + 1 < line.size() && IsC1InUtf8(c, static_cast<unsigned char>(line[i + 1]))) {
            AppendEscaped(out, c);
            AppendEscaped(out, static_cast<unsigned char>(line[++i]));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<std::string> UnescapeReportLine(const std::string& escaped) {
    static const std::string kNamed = "abtnvfr";
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    out.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '\\') {
            out += escaped[i];
            continue;
        }
        // A backslash at the very end has nothing to escape, so the line is refused.
        if (++i == escaped.size())
            return std::nullopt;
        if (escaped[i] == '\\') {
            out += '\\';
        } else if (const auto named = kNamed.find(escaped[i]); named != std::string::npos) {
            out += static_cast<char>(0x07 + named);
        } else if (i + 2 < escaped.size() && escaped[i] <= '3' && octal(escaped[i]) &&
                   octal(escaped[i + 1]) && octal(escaped[i + 2])) {
            out += static_cast<char>((escaped[i] - '0') << 6 | (escaped[i + 1] - '0') << 3 |
                                     (escaped[i + 2] - '0'));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

} // namespace vxn
