/*
 * A test observer that turns each QueueObserver callback into one text line in changes, so a test
 * can compare a queue's notifications as strings. After each line it calls onChange, letting a
 * test act while a run is under way.
 */
#pragma once

#include "engine/queue/queueobserver.h"

#include <functional>
#include <string>
#include <vector>

namespace vxn::test {

/// Records what a copy queue tells its observers, as one line per change, and runs `onChange` after
/// each.
class QueueWatch : public QueueObserver {
  public:
    // Each new entry shows as id=source, after the id it was inserted before.
    void entriesAdded(EntryId before, const std::vector<QueueEntry>& entries) override {
        std::string line = "added before " + std::to_string(before) + ":";
        for (const QueueEntry& e : entries)
            line += " " + std::to_string(e.id) + "=" + e.source;
        told(line);
    }
    void entriesRemoved(const std::vector<EntryId>& ids) override {
        std::string line = "removed:";
        for (const EntryId id : ids)
            line += " " + std::to_string(id);
        told(line);
    }
    // Per entry: '+' or '-' for checked, 'c' while copying, '>' and the target when one is set,
    // and '/' with the numeric end of the last outcome when there is one.
    void entriesChanged(const std::vector<QueueEntry>& entries) override {
        std::string line = "changed:";
        for (const QueueEntry& e : entries)
            line += " " + std::to_string(e.id) + (e.checked ? "+" : "-") + (e.copying ? "c" : "") +
                    (e.target.empty() ? "" : ">" + e.target) +
                    (e.lastOutcome ? "/" + std::to_string(int(e.lastOutcome->end)) : "");
        told(line);
    }
    void queueCleared() override { told("cleared"); }
    void progressChanged(EntryId id, std::int64_t done, std::int64_t size) override {
        told("progress " + std::to_string(id) + " " + std::to_string(done) + "/" + std::to_string(size));
    }

    std::vector<std::string> changes;
    std::function<void()> onChange;

  private:
    // The line is stored before onChange runs, so the callback already sees its own change in
    // changes.
    void told(std::string line) {
        changes.push_back(std::move(line));
        if (onChange)
            onChange();
    }
};

} // namespace vxn::test
