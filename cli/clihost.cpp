#include "clihost.h"

#include <cstdio>
#include <iostream>

namespace vxn::cli {

CliHost::CliHost(const std::vector<std::string>& sources, bool quiet, bool showProgress)
    : m_quiet(quiet), m_showProgress(showProgress)
{
    EntryId next = 1;
    for (const auto& s : sources)
        m_entries.push_back({next++, s});
}

void CliHost::reportLine(const std::string&, const std::string& line)
{
    if (m_quiet)
        return;
    std::lock_guard guard(m_mutex);
    if (m_progressShown) {
        std::fputs("\r\033[K", stderr);
        m_progressShown = false;
    }
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

ConflictAnswer CliHost::askConflict(const ConflictQuestion& q)
{
    m_asking = true;
    clearProgress();
    ConflictAnswer answer; // end of input or an unreadable terminal skips, as closing the dialog does
    std::fprintf(stderr,
                 "File with such name found on target folder\n  %s - %lld bytes\n  %s - %lld bytes\n",
                 q.sourcePath.c_str(), static_cast<long long>(q.sourceSize), q.partialPath.c_str(),
                 static_cast<long long>(q.partialSize));
    std::string reply;
    for (;;) {
        std::fputs("[1] Rewrite  [2] Resume  [3] Skip  [4] Rewrite all  [5] Resume all  [6] Skip all: ", stderr);
        std::fflush(stderr);
        if (!std::getline(std::cin, reply))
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
    return answer;
}

std::optional<ListEntry> CliHost::firstCheckedEntry()
{
    std::lock_guard guard(m_mutex);
    for (const auto& e : m_entries)
        if (e.checked && !e.removed)
            return ListEntry{e.id, e.source};
    return std::nullopt;
}

void CliHost::uncheckEntry(EntryId id)
{
    std::lock_guard guard(m_mutex);
    for (auto& e : m_entries)
        if (e.id == id)
            e.checked = false;
}

void CliHost::removeEntry(EntryId id)
{
    std::lock_guard guard(m_mutex);
    for (auto& e : m_entries)
        if (e.id == id)
            e.removed = true;
}

void CliHost::showProgress(const std::string& name, std::int64_t done, std::int64_t size, const std::string& speed)
{
    if (!m_showProgress || m_asking || size <= 0)
        return;
    std::lock_guard guard(m_mutex);
    const long long percent = static_cast<long long>(done * 100 / size);
    std::fprintf(stderr, "\r\033[K%s  %lld%%  %s KB/s", name.c_str(), percent, speed.c_str());
    const double kbps = std::strtod(speed.c_str(), nullptr);
    if (kbps > 0) {
        const long long seconds = static_cast<long long>((size - done) / 1024.0 / kbps);
        std::fprintf(stderr, "  ETA %lld:%02lld", seconds / 60, seconds % 60);
    }
    std::fflush(stderr);
    m_progressShown = true;
}

void CliHost::clearProgress()
{
    std::lock_guard guard(m_mutex);
    if (m_progressShown) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        m_progressShown = false;
    }
}

std::size_t CliHost::notCopiedCount() const
{
    std::lock_guard guard(m_mutex);
    std::size_t n = 0;
    for (const auto& e : m_entries)
        n += e.removed ? 0 : 1;
    return n;
}

} // namespace vxn::cli
