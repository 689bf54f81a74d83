#include "tests/engine/scriptedhost.h"

#include <stdexcept>

namespace vxn::test {

EntryId ScriptedHost::addEntry(const std::string& source, bool checked, const std::string& target) {
    m_entries.push_back({m_nextId, source, checked, false, target});
    return m_nextId++;
}

const ScriptedHost::Entry& ScriptedHost::entry(EntryId id) const {
    for (const auto& e : m_entries)
        if (e.id == id)
            return e;
    throw std::out_of_range("no such entry");
}

void ScriptedHost::reportLine(const std::string& message, const std::string& line) {
    messages.push_back(message);
    lines.push_back(line);
}

void ScriptedHost::showStatus(const std::string& text) {
    statuses.push_back(text);
}

ConflictAnswer ScriptedHost::askConflict(const ConflictQuestion& question) {
    questions.push_back(question);
    if (onAsk)
        onAsk();
    if (answers.empty())
        return {};
    const ConflictAnswer a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<ListEntry> ScriptedHost::firstCheckedEntry() {
    if (onScan)
        onScan(++scans);
    for (const auto& e : m_entries)
        if (e.checked && !e.removed)
            return ListEntry{e.id, e.source, e.target};
    return std::nullopt;
}

void ScriptedHost::uncheckEntry(EntryId id) {
    for (auto& e : m_entries)
        if (e.id == id)
            e.checked = false;
}

void ScriptedHost::removeEntry(EntryId id) {
    for (auto& e : m_entries)
        if (e.id == id)
            e.removed = true;
}

void ScriptedHost::setEntryTarget(EntryId id, const std::string& target) {
    for (auto& e : m_entries)
        if (e.id == id)
            e.target = target;
}

std::int64_t ScriptedHost::checkedEntryCount() {
    std::int64_t n = 0;
    for (const auto& e : m_entries)
        n += e.checked && !e.removed;
    return n;
}

std::vector<ListEntry> ScriptedHost::checkedEntries() {
    std::vector<ListEntry> entries;
    if (!listsEntries)
        return entries;
    for (const auto& e : m_entries)
        if (e.checked && !e.removed)
            entries.push_back({e.id, e.source, e.target});
    return entries;
}

void ScriptedHost::refreshTrayTip(const std::string& tip) {
    tips.push_back(tip);
}

void ScriptedHost::yieldTurn() {
    ++turns;
    if (onYield)
        onYield(turns);
}

} // namespace vxn::test
