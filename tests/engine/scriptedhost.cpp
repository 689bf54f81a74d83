/*
 * Test copy host over a real CopyQueue: entries a test adds go into the queue, each host callback
 * appends what it receives to a public list, and the onAsk, onYield and onFileStart hooks let a
 * test act at a question, a turn or a file start.
 */
#include "tests/engine/scriptedhost.h"

namespace vxn::test {

// With distinctSources off, the same source can be added again as an entry of its own.
ScriptedHost::ScriptedHost(Journal* journal) : queue(journal, {.distinctSources = false}) {}

EntryId ScriptedHost::addEntry(const std::string& source, bool checked, const std::string& target) {
    const EntryId id = queue.add({source}, {}, CopyQueue::AddMode::AddOnly).front();
    queue.setChecked(id, checked);
    queue.setTarget(id, target);
    return id;
}

ScriptedHost::Entry ScriptedHost::entry(EntryId id) const {
    const std::optional<QueueEntry> e = queue.entry(id);
    // An id the queue no longer has reads as removed and unchecked.
    if (!e)
        return {false, true, {}};
    return {e->checked, false, e->target};
}

void ScriptedHost::reportLine(const std::string& message, const std::string& line) {
    messages.push_back(message);
    lines.push_back(line);
}

void ScriptedHost::showStatus(const std::string& text) {
    statuses.push_back(text);
    if (text == "Please wait..." && onFileStart)
        onFileStart(++fileStarts);
}

ConflictAnswer ScriptedHost::askConflict(const ConflictQuestion& question) {
    questions.push_back(question);
    if (onAsk)
        onAsk();
    // With the script used up, a default ConflictAnswer is returned.
    if (answers.empty())
        return {};
    const ConflictAnswer a = answers.front();
    answers.pop_front();
    return a;
}

void ScriptedHost::sourceWaiting(const std::string& name) {
    waitedFor.push_back(name);
}

void ScriptedHost::yieldTurn() {
    ++turns;
    if (onYield)
        onYield(turns);
}

} // namespace vxn::test
