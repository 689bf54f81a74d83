#include "engine/copy/reportlog.h"

#include "engine/copy/reportescape.h"
#include "engine/io/paths.h"
#include "engine/io/writeall.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace vxn {
namespace {

UniqueFd OpenForAppend(const std::string& path) {
    return UniqueFd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
}

// Whole lines in one write, so that lines of two programs logging at once do not interleave inside
// a line.
void WriteLines(int fd, const std::string& lines) {
    (void)WriteAll(fd, lines.data(), lines.size()); // a full disk or a gone file: the log never stops a copy
}

std::string HeaderLine() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "=== %Y-%m-%d %H:%M:%S ===", &local);
    return text;
}

} // namespace

ReportLog::ReportLog(std::string path, std::int64_t cap) : m_path(std::move(path)), m_cap(cap) {}

ReportLog::~ReportLog() {
    std::lock_guard guard(m_mutex);
    flushLocked();
}

void ReportLog::beginBatch() {
    std::lock_guard guard(m_mutex);
    flushLocked();
    m_fd.reset();
    if (const std::string folder = FolderOf(m_path); folder != ".")
        CreatePrivateFolders(folder); // the folder may have gone since the program started
    struct stat st {};
    if (::stat(m_path.c_str(), &st) == 0 && st.st_size >= m_cap)
        ::rename(m_path.c_str(), (m_path + ".1").c_str());
    m_fd = OpenForAppend(m_path);
    if (m_fd)
        WriteLines(m_fd.get(), HeaderLine() + "\n");
}

void ReportLog::appendLine(const std::string& line) {
    // A name with a line end in it must not forge a line of its own, nor send controls to the
    // terminal that shows the log.
    const std::string shown = EscapeReportLine(line);
    std::lock_guard guard(m_mutex);
    if (m_fd) {
        const auto now = std::chrono::steady_clock::now();
        if (m_pending.empty())
            m_pendingSince = now;
        m_pending += shown;
        m_pending += '\n';
        m_hasPending.store(true, std::memory_order_relaxed);
        if (m_pending.size() >= kBlockBytes || now - m_pendingSince >= kMaxDelay)
            flushLocked();
        return;
    }
    // A line between batches (a journal problem at start-up or after the end) is kept too.
    if (const UniqueFd fd = OpenForAppend(m_path))
        WriteLines(fd.get(), shown + "\n");
}

void ReportLog::flush() {
    std::lock_guard guard(m_mutex);
    flushLocked();
}

void ReportLog::flushIfDue() {
    if (!m_hasPending.load(std::memory_order_relaxed))
        return;
    std::lock_guard guard(m_mutex);
    if (!m_pending.empty() && std::chrono::steady_clock::now() - m_pendingSince >= kMaxDelay)
        flushLocked();
}

void ReportLog::endBatch() {
    std::lock_guard guard(m_mutex);
    flushLocked();
    m_fd.reset();
}

void ReportLog::flushLocked() {
    if (m_pending.empty())
        return;
    if (m_fd)
        WriteLines(m_fd.get(), m_pending);
    m_pending.clear();
    m_hasPending.store(false, std::memory_order_relaxed);
}

std::string DefaultReportLogPath() {
    return PrivateProgramFolder("XDG_STATE_HOME", ".local/state") + "/report.log";
}

} // namespace vxn
