#pragma once

#include "cliargs.h"
#include "engine/copyhost.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace vxn::cli {

/// The command line's copy list and surroundings: sources in argument order, all checked; report
/// lines on standard output; conflict questions on the terminal; a progress line on standard error.
class CliHost : public CopyHost {
public:
    CliHost(const std::vector<std::string>& sources, bool quiet, bool showProgress);

    void reportLine(const std::string& message, const std::string& line) override;
    ConflictAnswer askConflict(const ConflictQuestion& question) override;
    std::optional<ListEntry> firstCheckedEntry() override;
    void uncheckEntry(EntryId id) override;
    void removeEntry(EntryId id) override;

    /// Draws the progress line (terminal only).
    void showProgress(const std::string& name, std::int64_t done, std::int64_t size, const std::string& speed);
    void clearProgress();

    /// Entries that were neither copied nor are still waiting (skipped, failed).
    std::size_t notCopiedCount() const;

private:
    struct Entry {
        EntryId id;
        std::string source;
        bool checked = true;
        bool removed = false;
    };

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    bool m_quiet;
    bool m_showProgress;
    bool m_progressShown = false;
    std::atomic<bool> m_asking{false};
};

} // namespace vxn::cli
