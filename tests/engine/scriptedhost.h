#pragma once

#include "engine/copy/copyhost.h"
#include "engine/queue/copyqueue.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace vxn::test {

/// A copy host driven by the test, with the real copy queue it fills: conflict answers taken from a
/// script, and every report line, status text and question recorded.
class ScriptedHost : public CopyHost {
  public:
    /// How an entry stands, as a test asks about it.
    struct Entry {
        bool checked = false;
        bool removed = false; ///< it left the queue
        std::string target;   ///< the target its copy started with, empty for none
    };

    /// The queue keeps its journal in `journal` (may be null). Every source added is an entry of its
    /// own, as on the command line.
    explicit ScriptedHost(Journal* journal = nullptr);

    /// Adds an entry to the queue (not to the journal).
    EntryId addEntry(const std::string& source, bool checked = true, const std::string& target = {});
    Entry entry(EntryId id) const;
    /// The user deletes the entry from the list.
    void removeEntry(EntryId id) { queue.deleteEntry(id); }

    void reportLine(const std::string& message, const std::string& line) override;
    void showStatus(const std::string& text) override;
    ConflictAnswer askConflict(const ConflictQuestion& question) override;
    void sourceWaiting(const std::string& name) override;
    void yieldTurn() override;

    CopyQueue queue;
    std::vector<std::string> messages;
    std::vector<std::string> lines;
    std::vector<std::string> statuses;
    std::vector<std::string> waitedFor; ///< the names of the sources the copy waited for
    std::vector<ConflictQuestion> questions;
    std::deque<ConflictAnswer> answers; ///< an empty script answers as the close box: Skip
    std::function<void()> onAsk;        ///< runs when a question is asked
    std::function<void(int)> onYield;   ///< runs at every turn, with the turn's number from 1
    /// Runs when the batch hands out a file ("Please wait..."), with the file's number from 1.
    std::function<void(int)> onFileStart;
    int turns = 0;
    int fileStarts = 0;
};

} // namespace vxn::test
