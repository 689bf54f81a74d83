#pragma once

#include "engine/copy/copyhost.h"

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vxn::test {

/// A copy host driven by the test: a copy list held in memory, conflict answers taken from a
/// script, and every report line, status text and question recorded.
class ScriptedHost : public CopyHost {
  public:
    struct Entry {
        EntryId id;
        std::string source;
        bool checked = true;
        bool removed = false;
        std::string target; ///< the target its copy started with, empty for none
    };

    EntryId addEntry(const std::string& source, bool checked = true, const std::string& target = {});
    const Entry& entry(EntryId id) const;

    void reportLine(const std::string& message, const std::string& line) override;
    void showStatus(const std::string& text) override;
    ConflictAnswer askConflict(const ConflictQuestion& question) override;
    std::optional<ListEntry> firstCheckedEntry() override;
    void uncheckEntry(EntryId id) override;
    void removeEntry(EntryId id) override;
    void setEntryTarget(EntryId id, const std::string& target) override;
    std::int64_t checkedEntryCount() override;
    std::vector<ListEntry> checkedEntries() override;
    void refreshTrayTip(const std::string& tip) override;
    void yieldTurn() override;

    std::vector<std::string> messages;
    std::vector<std::string> lines;
    std::vector<std::string> statuses;
    std::vector<std::string> tips;
    std::vector<ConflictQuestion> questions;
    std::deque<ConflictAnswer> answers; ///< an empty script answers as the close box: Skip
    std::function<void()> onAsk;        ///< runs when a question is asked
    std::function<void(int)> onYield;   ///< runs at every turn, with the turn's number from 1
    std::function<void(int)> onScan;    ///< runs when the batch looks for the next entry, from 1
    int turns = 0;
    int scans = 0;
    /// Whether checkedEntries() lists the checked entries, as the window and the command line do;
    /// off, the batch meets them one by one.
    bool listsEntries = false;

  private:
    std::vector<Entry> m_entries;
    EntryId m_nextId = 1;
};

} // namespace vxn::test
