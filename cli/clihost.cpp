#include "cli/clihost.h"

#include "engine/copy/reportescape.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

namespace vxn::cli {

CliHost::CliHost(bool quiet, bool showProgress, int inputFd)
    : m_quiet(quiet), m_showProgress(showProgress), m_inputFd(inputFd),
      m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void CliHost::reportLine(const std::string& message, const std::string& line) {
    if (m_quiet)
        return;
    std::lock_guard guard(m_mutex);
    m_lastMessage = message;
    if (m_progressShown) {
        std::fputs("\r\033[K", stderr);
        m_progressShown = false;
    }
    // Escaped on a terminal and in a pipe or file alike: a reader of the output, person or script,
    // takes each line for one report line, so a name must not end it nor start a forged one (and
    // the log it matches is escaped the same way).
    std::fputs(EscapeReportLine(line).c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

ConflictAnswer CliHost::askConflict(const ConflictQuestion& q) {
    if (m_questionInterrupted)
        return ConflictAnswer{};
    m_asking = true;
    clearProgress();
    ConflictAnswer answer; // end of input or an unreadable terminal skips, as closing the dialog does
    // The names escaped as report lines are, wherever standard error goes: the question must look
    // the same on the terminal as in the output it was redirected to.
    std::fprintf(stderr, "File with such name found on target folder\n  %s - %lld bytes\n  %s - %lld bytes\n",
                 EscapeReportLine(q.sourcePath).c_str(), static_cast<long long>(q.sourceSize),
                 EscapeReportLine(q.partialPath).c_str(), static_cast<long long>(q.partialSize));
    std::string reply;
    while (!m_questionInterrupted) {
        std::fputs("[1] Rewrite  [2] Resume  [3] Skip  [4] Rewrite all  [5] Resume all  [6] Skip all: ",
                   stderr);
        std::fflush(stderr);
        if (!readAnswerLine(reply))
            break;
        if (reply.size() == 1 && reply[0] >= '1' && reply[0] <= '6') {
            static const ConflictAnswer answers[] = {
                {ConflictDecision::Rewrite, ApplyToAllChoice::None},
                {ConflictDecision::Resume, ApplyToAllChoice::None},
                {ConflictDecision::Skip, ApplyToAllChoice::None},
                {ConflictDecision::Rewrite, ApplyToAllChoice::RewriteAll},
                {ConflictDecision::Resume, ApplyToAllChoice::ResumeAll},
                {ConflictDecision::Skip, ApplyToAllChoice::SkipAll},
            };
            answer = answers[reply[0] - '1'];
            break;
        }
    }
    m_asking = false;
    if (m_questionInterrupted) {
        std::fputc('\n', stderr);
        return ConflictAnswer{}; // the engine sees the stop and leaves the file as it is
    }
    return answer;
}

// One line of the answer, without its newline. Reads the input itself (no stdio buffer), so that
// a wait can end on the wake-up fd as well as on input. False at the end of input or on a stop.
bool CliHost::readAnswerLine(std::string& line) {
    for (;;) {
        if (m_questionInterrupted)
            return false;
        if (const auto newline = m_input.find('\n'); newline != std::string::npos) {
            line = m_input.substr(0, newline);
            m_input.erase(0, newline + 1);
            return true;
        }
        if (m_inputEnded) {
            line = std::move(m_input);
            m_input.clear();
            return !line.empty();
        }
        pollfd fds[2] = {{m_inputFd, POLLIN, 0}, {m_wakeFd.get(), POLLIN, 0}};
        if (::poll(fds, m_wakeFd ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (m_wakeFd && fds[1].revents != 0)
            continue; // the flag is set before the fd is woken
        if (fds[0].revents == 0)
            continue;
        char buffer[512];
        const ssize_t n = ::read(m_inputFd, buffer, sizeof buffer);
        if (n > 0)
            m_input.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || (errno != EINTR && errno != EAGAIN))
            m_inputEnded = true;
    }
}

void CliHost::interruptQuestion() {
    m_questionInterrupted = true;
    const std::uint64_t one = 1;
    if (m_wakeFd && ::write(m_wakeFd.get(), &one, sizeof one) < 0) {
        // Only a full counter fails, and then the fd is readable already.
    }
}

namespace {

// Characters, not bytes: the continuation bytes of UTF-8 take no column of their own.
std::size_t Columns(const std::string& text) {
    std::size_t n = 0;
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// The first `keep` characters of `text` from its start (or its end), never half of one.
std::string Characters(const std::string& text, std::size_t keep, bool fromEnd) {
    std::size_t seen = 0;
    if (!fromEnd) {
        for (std::size_t i = 0; i < text.size(); ++i)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == keep)
                return text.substr(0, i);
        return text;
    }
    for (std::size_t i = text.size(); i-- > 0;)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++seen == keep)
            return text.substr(i);
    return text;
}

// A line wider than the terminal wraps, and the next "\r" would then redraw only its last row.
std::string FitName(const std::string& name, std::size_t room) {
    const std::size_t width = Columns(name);
    if (width <= room)
        return name;
    if (room < 5)
        return Characters(name, room, true);
    // The end (the file's name) matters more than the folders at the start.
    const std::size_t tail = (room - 3) * 2 / 3;
    return Characters(name, room - 3 - tail, false) + "..." + Characters(name, tail, true);
}

} // namespace

std::string CliHost::progressLine(const std::string& name, std::int64_t done, std::int64_t size,
                                  const std::string& speed, const std::string& damaged,
                                  const std::string& overall, std::size_t columns) {
    // Escaped before it is fitted, so that the width counts what the terminal shows.
    std::string head = EscapeReportLine(damaged.empty() ? name : damaged);
    std::string rest;
    if (damaged.empty()) {
        if (size > 0)
            rest += "  " + std::to_string(done * 100 / size) + "%";
        rest += "  " + speed + " KB/s";
        const double kbps = std::strtod(speed.c_str(), nullptr);
        if (overall.empty() && size > 0 && kbps > 0) {
            const long long seconds = static_cast<long long>((size - done) / 1024.0 / kbps);
            char eta[48];
            std::snprintf(eta, sizeof eta, "  ETA %lld:%02lld", seconds / 60, seconds % 60);
            rest += eta;
        }
    }
    if (!overall.empty())
        rest += "  " + overall;
    // One column stays free: a line that fills the last one makes some terminals wrap.
    if (columns > 0) {
        const std::size_t room = columns - 1 > Columns(rest) ? columns - 1 - Columns(rest) : 0;
        head = FitName(head, room);
    }
    return head + rest;
}

void CliHost::showProgress(const std::string& name, std::int64_t done, std::int64_t size,
                           const std::string& speed, const std::string& damaged, const std::string& overall) {
    if (!m_showProgress || m_asking || m_paused || (size <= 0 && overall.empty()))
        return;
    winsize window{};
    const std::size_t columns =
        ::ioctl(STDERR_FILENO, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 ? window.ws_col : 0;
    const std::string line = progressLine(name, done, size, speed, damaged, overall, columns);
    std::lock_guard guard(m_mutex);
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    std::fflush(stderr);
    m_progressShown = true;
}

void CliHost::showPaused(bool paused) {
    m_paused = paused;
    if (!m_showProgress || !paused)
        return;
    std::lock_guard guard(m_mutex);
    // A line of its own: the shell writes its "Stopped" after it.
    std::fputs("\r\033[KPaused\n", stderr);
    std::fflush(stderr);
    m_progressShown = false;
}

void CliHost::clearProgress() {
    std::lock_guard guard(m_mutex);
    if (m_progressShown) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        m_progressShown = false;
    }
}

namespace {

// Whether two descriptors write to the same file: one terminal, or one file both were sent to.
bool SameFile(int a, int b) {
    struct stat sa {
    }, sb{};
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

void CliHost::showSummary(const std::string& summary) {
    if (m_quiet)
        return;
    clearProgress();
    std::lock_guard guard(m_mutex);
    if (m_lastMessage == summary && SameFile(STDOUT_FILENO, STDERR_FILENO))
        return; // it would be shown twice in a row
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", summary.c_str());
    std::fflush(stderr);
}

} // namespace vxn::cli
