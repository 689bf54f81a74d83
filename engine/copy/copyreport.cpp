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
    m_text += line;
    m_text += "\r\n";
    return line;
}

void CopyReport::clear() {
    std::lock_guard guard(m_mutex);
    m_text.clear();
}

std::string CopyReport::text() const {
    std::lock_guard guard(m_mutex);
    return m_text;
}

std::string CopyReport::textForWindow() {
    std::lock_guard guard(m_mutex);
    if (m_text.size() > kWindowLimit) {
        // Cut on a character boundary: never in the middle of a UTF-8 sequence of a file name.
        std::size_t cut = kWindowKeep;
        while (cut > 0 && (static_cast<unsigned char>(m_text[cut]) & 0xC0) == 0x80)
            --cut;
        m_text = m_text.substr(0, cut) + "\r\n\r\n[no space to continue report]";
    }
    return m_text;
}

} // namespace vxn
