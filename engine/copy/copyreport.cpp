#include "engine/copy/copyreport.h"

#include <cstdio>

namespace vxn {
namespace {
constexpr std::size_t kWindowLimit = 32700;
constexpr std::size_t kWindowKeep = 32600;
} // namespace

std::string FormatClock(const std::tm& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour % 100, t.tm_min % 100, t.tm_sec % 100);
    return buf;
}

std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string CopyReport::addReportLine(const std::string& message) {
    return addReportLine(message, LocalTimeNow());
}

std::string CopyReport::addReportLine(const std::string& message, const std::tm& localTime) {
    std::string line = "[" + FormatClock(localTime) + "] " + message;
    std::lock_guard guard(m_mutex);
    // Once cut, the window's text no longer changes: what follows is not kept (a long batch's
    // lines would only take memory).
    if (m_cut)
        return line;
    m_text += line;
    m_text += "\r\n";
    if (m_text.size() > kWindowLimit) {
        // Cut on a character boundary: never in the middle of a UTF-8 sequence of a file name.
        std::size_t cut = kWindowKeep;
        while (cut > 0 && (static_cast<unsigned char>(m_text[cut]) & 0xC0) == 0x80)
            --cut;
        m_text.resize(cut);
        m_text += "\r\n\r\n[no space to continue report]";
        m_text.shrink_to_fit();
        m_cut = true;
    }
    return line;
}

void CopyReport::clear() {
    std::lock_guard guard(m_mutex);
    m_text.clear();
    m_cut = false;
}

std::string CopyReport::text() const {
    std::lock_guard guard(m_mutex);
    return m_text;
}

} // namespace vxn
