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

} // namespace vxn
