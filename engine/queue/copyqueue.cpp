/*
 * Keeps the ordered list of pending copies behind a data mutex, with an index from source to entry
 * when sources are distinct, and tells the journal about adds, removals and clears. Every edit
 * runs through edit(): it takes the publish mutex, fills a Change under the data mutex, drops that
 * lock, then hands the Change to each observer before releasing the publish mutex. Two counters
 * are cached: m_checked counts checked entries, and m_checkedFrom is only a lower bound on the
 * first checked row, which inserts, erases and checks adjust and firstCheckedRowLocked moves
 * forward. Journal calls are made outside both locks, after the edit that prompted them. The
 * restore paths go through addSources in AddOnly mode, so they never write the journal.
 */
#include "engine/queue/copyqueue.h"

#include "engine/journal/journal.h"
#include "engine/queue/queueobserver.h"

#include <algorithm>

namespace vxn {

// What one edit did, told to the observers once the data lock is released.
struct CopyQueue::Change {
    // Observers hear a clear before any removals, additions or changes carried in the same Change.
    bool cleared = false;
    std::vector<EntryId> removed;
    // Stays kNoEntry for appends and when the placement's entry has gone; both mean the added
    // entries sit at the end.
    EntryId addedBefore = kNoEntry;
    std::vector<QueueEntry> added;
    std::vector<QueueEntry> changed;
};

CopyQueue::CopyQueue(Journal* journal, QueueOptions options) : m_journal(journal), m_options(options) {}

void CopyQueue::addObserver(QueueObserver* observer) {
    // Taken under the publish mutex so the list never changes while publish iterates it.
    std::lock_guard inOrder(m_publishMutex);
    m_observers.push_back(observer);
}

void CopyQueue::removeObserver(QueueObserver* observer) {
    std::lock_guard inOrder(m_publishMutex);
    // Erases every copy of the pointer, so an observer added twice is removed in one call.
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

// The data mutex is released before publishing, so observers may call the reading methods, which
// take the non-recursive m_mutex, without deadlocking. The publish mutex is recursive, so an
// observer that edits the queue from its callback does not block on it.
template <class Edit> void CopyQueue::edit(Edit change) {
    std::lock_guard inOrder(m_publishMutex);
    Change done;
    {
        std::lock_guard guard(m_mutex);
        change(done);
    }
    publish(done);
}

// Each observer gets all of its calls, in the fixed order cleared, removed, added, changed, before
// the next observer hears any.
void CopyQueue::publish(Change& change) {
    for (QueueObserver* observer : m_observers) {
        if (change.cleared)
            observer->queueCleared();
        if (!change.removed.empty())
            observer->entriesRemoved(change.removed);
        if (!change.added.empty())
            observer->entriesAdded(change.addedBefore, change.added);
        if (!change.changed.empty())
            observer->entriesChanged(change.changed);
    }
}

std::vector<EntryId> CopyQueue::add(const std::vector<std::string>& sources, Placement placement,
                                    AddMode mode) {
    // No `taken` vector, so every string the queue or journal keeps is copied from `sources`.
    return addSources(sources, nullptr, nullptr, placement, mode);
}

std::vector<EntryId> CopyQueue::add(std::vector<std::string>&& sources, Placement placement, AddMode mode) {
    // `sources` is passed both as the input and as `taken`, so taken strings are moved out and the
    // caller's vector is left holding moved-from strings.
    return addSources(sources, &sources, nullptr, placement, mode);
}

std::vector<EntryId> CopyQueue::addSources(const std::vector<std::string>& sources,
                                           std::vector<std::string>* taken, std::vector<std::string>* targets,
                                           Placement placement, AddMode mode) {
    const bool record = mode == AddMode::AddCheckedAndRecord;
    std::vector<std::string> recorded;
    std::vector<EntryId> made;
    edit([&](Change& change) {
        std::size_t held = std::size_t(m_entries.size());
        // The min keeps the unsigned subtraction from wrapping: with maxEntries 10 and 12 entries
        // held, room is 0, not a huge value.
        const std::size_t room = m_options.maxEntries - std::min(m_options.maxEntries, held);
        std::vector<QueueEntry> fresh;
        fresh.reserve(std::min(sources.size(), room));
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const std::string& source = sources[i];
            if (held >= m_options.maxEntries)
                break; // a full queue drops the add before looking for the path
            // An empty target in the list means the source has none.
            std::string* target = targets && !(*targets)[i].empty() ? &(*targets)[i] : nullptr;
            if (m_options.distinctSources) {
                // The lookup also searches the fresh entries, so when a source repeats within one
                // call, the first occurrence wins. A fresh match has row -1 and is already checked
                // when recording.
                if (const std::optional<EntryId> found = idOfSourceLocked(source, fresh)) {
                    const int row = m_entries.rowOf(*found);
                    if (record && row >= 0 && !m_entries.at(row).checked) // not one of the fresh entries
                        setCheckedLocked(row, true, change);
                    if (target)
                        giveTargetLocked(*found, row, std::move(*target), fresh, change);
                    continue;
                }
                // The index gets m_nextId before the push below consumes it, so the id and the
                // entry match.
                m_idBySource.add(source, m_nextId);
            }
            made.push_back(m_nextId);
            // The entry takes the caller's string where it may, unless the journal is to take it.
            std::string own = taken && !record ? std::move((*taken)[i]) : source;
            // The new entry is checked exactly when it is recorded, which matches the m_checked
            // increase made after the loop.
            fresh.push_back({m_nextId++, std::move(own), target ? std::move(*target) : std::string(), record,
                             false, std::nullopt});
            // Counts entries made earlier in this same call, so the capacity check above also
            // limits one long list.
            ++held;
            if (record) // the entry has its copy: the journal may take the caller's
                recorded.push_back(taken ? std::move((*taken)[i]) : source);
        }
        if (fresh.empty())
            return;
        // Example: adding [a, b] before X gives [b, a, X]; if X has gone, they are appended as [b,
        // a].
        int at = m_entries.size();
        if (!placement.atEnd) {
            const int row = m_entries.rowOf(placement.before);
            at = row >= 0 ? row : m_entries.size();
            std::reverse(fresh.begin(), fresh.end()); // each add lands on top of the previous one
            change.addedBefore = row >= 0 ? placement.before : kNoEntry;
        }
        // Checked entries inserted at `at` pull the bound up to `at`. Unchecked entries inserted
        // above the bound push it down by their count: a bound of 5 with 3 entries inserted at row
        // 2 becomes 8.
        if (record) {
            m_checked += int(fresh.size());
            m_checkedFrom = std::min(m_checkedFrom, at);
        } else if (at < m_checkedFrom) {
            m_checkedFrom += int(fresh.size());
        }
        const int count = int(fresh.size());
        m_entries.insert(at, fresh);
        std::vector<QueueEntry>().swap(fresh); // emptied by the move: gone before the change's copy
        // Reading m_observers here is safe because edit holds the publish mutex.
        if (!m_observers.empty()) {            // a copy of a long list only for those who listen
            change.added.reserve(std::size_t(count));
            for (int row = at; row < at + count; ++row)
                change.added.push_back(m_entries.at(row));
        }
    });
    // Only new recorded entries reach the journal; a held duplicate that was merely checked is not
    // recorded again.
    if (m_journal && !recorded.empty())
        m_journal->journalAddSources(std::move(recorded));
    return made;
}

void CopyQueue::restorePending(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<JournalEntry> pending;
    pending.reserve(entries.size());
    for (const auto& [source, target] : entries)
        pending.push_back({source, target});
    restoreJournalEntries(std::move(pending));
}

void CopyQueue::restoreJournalEntries(std::vector<JournalEntry> entries) {
    // In slices, so that what the observers are told of (a copy of each entry) stays small however
    // long the journal is; the entries keep the journal's order all the same. A source held already
    // keeps its place, and gets the target when it has none.
    constexpr std::size_t kSlice = 1024;
    // Example: 2500 entries become slices of 1024, 1024 and 452, each one edit with one publish.
    for (std::size_t first = 0; first < entries.size(); first += kSlice) {
        const std::size_t end = std::min(entries.size(), first + kSlice);
        std::vector<std::string> sources, targets;
        sources.reserve(end - first);
        targets.reserve(end - first);
        for (std::size_t i = first; i < end; ++i) {
            sources.push_back(std::move(entries[i].source));
            targets.push_back(std::move(entries[i].target));
        }
        // Default placement appends. AddOnly leaves the entries unchecked and out of the journal,
        // and passing `&sources` as `taken` lets the entries take the strings.
        addSources(sources, &sources, &targets, {}, AddMode::AddOnly);
    }
}

// A held entry gets the target only if it has none, and is reported as changed. A fresh entry is
// not reported here, because it is announced whole among the added entries.
void CopyQueue::giveTargetLocked(EntryId id, int row, std::string target, std::vector<QueueEntry>& fresh,
                                 Change& change) {
    if (row >= 0) {
        QueueEntry& e = m_entries.at(row);
        if (!e.target.empty())
            return;
        e.target = std::move(target);
        change.changed.push_back(e);
        return;
    }
    // Fresh entries have the ids that follow each other from the first of them.
    QueueEntry& e = fresh[std::size_t(id - fresh.front().id)];
    if (e.target.empty())
        e.target = std::move(target);
}

// Returning early on no change keeps m_checked from counting an entry twice. Unchecking leaves
// m_checkedFrom alone, since it only needs to stay a lower bound.
void CopyQueue::setCheckedLocked(int row, bool checked, Change& change) {
    QueueEntry& e = m_entries.at(row);
    if (e.checked == checked)
        return;
    e.checked = checked;
    m_checked += checked ? 1 : -1;
    if (checked)
        m_checkedFrom = std::min(m_checkedFrom, row);
    change.changed.push_back(e);
}

bool CopyQueue::setChecked(EntryId id, bool checked) {
    bool found = false;
    edit([&](Change& change) {
        const int row = m_entries.rowOf(id);
        found = row >= 0;
        if (found)
            setCheckedLocked(row, checked, change);
    });
    return found;
}

void CopyQueue::setChecked(const std::vector<EntryId>& ids, bool checked) {
    edit([&](Change& change) {
        for (const EntryId id : ids)
            if (const int row = m_entries.rowOf(id); row >= 0)
                setCheckedLocked(row, checked, change);
    });
}

int CopyQueue::checkPending() {
    int checkedNow = 0;
    edit([&](Change& change) {
        for (int row = 0; row < m_entries.size(); ++row)
            if (!m_entries.at(row).target.empty() && !m_entries.at(row).checked)
                setCheckedLocked(row, true, change);
        // Only setCheckedLocked adds to this Change, so its size is the number of entries checked
        // just now.
        checkedNow = int(change.changed.size());
    });
    return checkedNow;
}

std::optional<EntryId> CopyQueue::idOfSource(const std::string& source) const {
    std::lock_guard guard(m_mutex);
    if (m_options.distinctSources)
        return idOfSourceLocked(source);
    // Without the index this is a scan from the top, so the first holder of a repeated source is
    // returned.
    for (int row = 0; row < m_entries.size(); ++row)
        if (m_entries.at(row).source == source)
            return m_entries.at(row).id;
    return std::nullopt;
}

std::optional<EntryId> CopyQueue::idOfSourceLocked(const std::string& source,
                                                   const std::vector<QueueEntry>& fresh) const {
    // The index is given a callback that turns an id into its source string, which may come from a
    // held entry or a fresh one, or into null when the id belongs to neither.
    return m_idBySource.find(source, [&](EntryId id) -> const std::string* {
        if (const int row = m_entries.rowOf(id); row >= 0)
            return &m_entries.at(row).source;
        // Fresh entries have the ids that follow each other from the first of them.
        if (!fresh.empty() && id >= fresh.front().id && id - fresh.front().id < fresh.size())
            return &fresh[std::size_t(id - fresh.front().id)].source;
        return nullptr;
    });
}

void CopyQueue::eraseRowsLocked(int first, int last, Change& change) {
    // Counts and index entries are updated while the rows can still be read, before they are
    // erased.
    for (int row = first; row <= last; ++row) {
        const QueueEntry& e = m_entries.at(row);
        m_checked -= int(e.checked);
        if (m_options.distinctSources)
            m_idBySource.remove(e.source, e.id);
        change.removed.push_back(e.id);
    }
    const int k = last - first + 1;
    // A run wholly above the bound shifts it up by the run's length; a run that reaches the bound
    // moves the bound to the run's start. With a bound of 10, erasing rows 3..5 gives 7, and
    // erasing rows 8..12 gives 8.
    if (last < m_checkedFrom)
        m_checkedFrom -= k;
    else if (first < m_checkedFrom)
        m_checkedFrom = first;
    m_entries.erase(first, last);
}

bool CopyQueue::deleteEntry(EntryId id) {
    std::string source;
    edit([&](Change& change) {
        const int row = m_entries.rowOf(id);
        if (row < 0)
            return;
        source = m_entries.at(row).source;
        eraseRowsLocked(row, row, change);
    });
    // The source copied under the lock also serves as the found flag, so the journal is told only
    // after the lock is dropped.
    if (source.empty())
        return false;
    if (m_journal)
        m_journal->journalRemove(source);
    return true;
}

bool CopyQueue::removeEntry(EntryId id) {
    bool found = false;
    edit([&](Change& change) {
        const int row = m_entries.rowOf(id);
        found = row >= 0;
        // Unlike deleteEntry, the journal is not told.
        if (found)
            eraseRowsLocked(row, row, change);
    });
    return found;
}

void CopyQueue::removeLocked(const std::vector<bool>& gone, Change& change) {
    std::vector<int> rows;
    for (int row = 0; row < m_entries.size(); ++row)
        if (gone[std::size_t(row)])
            rows.push_back(row);
    // The marked rows become (first, last) runs. Up to kMaxRemovalRuns runs are erased one by one;
    // beyond that, one keepOnly pass replaces them.
    const std::vector<std::pair<int, int>> runs = RowRuns(rows);
    if (int(runs.size()) <= kMaxRemovalRuns) {
        // Bottom up, so the rows of the runs still to go stay valid.
        for (auto run = runs.rbegin(); run != runs.rend(); ++run)
            eraseRowsLocked(run->first, run->second, change);
        return;
    }
    for (int row = 0; row < m_entries.size(); ++row) {
        if (!gone[std::size_t(row)])
            continue;
        const QueueEntry& e = m_entries.at(row);
        m_checked -= int(e.checked);
        if (m_options.distinctSources)
            m_idBySource.remove(e.source, e.id);
        change.removed.push_back(e.id);
    }
    std::size_t row = 0;
    // The counter gives the k-th call the k-th mark in `gone`.
    m_entries.keepOnly([&](const QueueEntry&) { return !gone[row++]; });
    // Zero is always a valid lower bound; the next search moves it forward.
    m_checkedFrom = 0;
}

int CopyQueue::removeChecked() {
    std::vector<std::string> sources;
    edit([&](Change& change) {
        std::vector<bool> gone(std::size_t(m_entries.size()));
        for (int row = 0; row < m_entries.size(); ++row)
            if (m_entries.at(row).checked) {
                gone[std::size_t(row)] = true;
                sources.push_back(m_entries.at(row).source);
            }
        if (!sources.empty())
            removeLocked(gone, change);
    });
    // The journal gets the sources of every removed entry in one call, after both locks are
    // released.
    if (m_journal && !sources.empty())
        m_journal->journalRemoveSources(sources);
    return int(sources.size());
}

void CopyQueue::clear() {
    edit([&](Change& change) {
        // The index is cleared along with the entries, so no id left behind can be found again.
        m_entries.clear();
        m_idBySource.clear();
        m_checked = 0;
        m_checkedFrom = 0;
        change.cleared = true;
    });
    if (m_journal)
        m_journal->journalClearAndSave();
}

std::optional<QueueEntry> CopyQueue::entry(EntryId id) const {
    std::lock_guard guard(m_mutex);
    const int row = m_entries.rowOf(id);
    if (row < 0)
        return std::nullopt;
    return m_entries.at(row);
}

// Example: with the bound at 0 and only row 3 checked, this returns 3 and the bound becomes 3.
// With nothing checked, the bound becomes the size and the result is -1.
int CopyQueue::firstCheckedRowLocked() const {
    // Rows passed over here stay unchecked until a check or an insertion says otherwise, so a batch
    // that unchecks its way down the queue looks at each row about once.
    const int n = m_entries.size();
    int row = std::min(m_checkedFrom, n);
    while (row < n && !m_entries.at(row).checked)
        ++row;
    m_checkedFrom = row;
    return row < n ? row : -1;
}

std::optional<QueueEntry> CopyQueue::firstChecked() const {
    std::lock_guard guard(m_mutex);
    const int row = firstCheckedRowLocked();
    if (row < 0)
        return std::nullopt;
    return m_entries.at(row);
}

std::vector<QueueEntry> CopyQueue::checkedEntries() const {
    std::lock_guard guard(m_mutex);
    std::vector<QueueEntry> checked;
    // m_checked gives the exact count, so the vector never grows. The scan begins at the first
    // checked row and is skipped entirely when there is none.
    checked.reserve(std::size_t(m_checked));
    const int first = firstCheckedRowLocked();
    for (int row = std::max(first, 0); first >= 0 && row < m_entries.size(); ++row)
        if (m_entries.at(row).checked)
            checked.push_back(m_entries.at(row));
    return checked;
}

std::vector<QueueEntry> CopyQueue::entries() const {
    std::lock_guard guard(m_mutex);
    return {m_entries.begin(), m_entries.end()};
}

std::vector<QueueEntry> CopyQueue::failedEntries() const {
    std::lock_guard guard(m_mutex);
    std::vector<QueueEntry> failed;
    // Entries that have no outcome yet are never counted as failed.
    for (const QueueEntry& e : m_entries)
        if (e.lastOutcome && e.lastOutcome->end == CopyEnd::Failed)
            failed.push_back(e);
    return failed;
}

int CopyQueue::size() const {
    std::lock_guard guard(m_mutex);
    return m_entries.size();
}

int CopyQueue::checkedCount() const {
    std::lock_guard guard(m_mutex);
    return m_checked;
}

std::unordered_map<std::string, std::string> CopyQueue::beginBatch() {
    std::unordered_map<std::string, std::string> started;
    if (!m_journal)
        return started;
    // What the journal holds before the batch writes to it is what earlier batches started.
    for (JournalEntry& e : m_journal->journalLoad().entries)
        if (!e.target.empty())
            started.emplace(std::move(e.source), std::move(e.target));
    m_journal->setWriteBehind(true);
    return started;
}

void CopyQueue::endBatch() {
    if (m_journal)
        m_journal->setWriteBehind(false);
}

void CopyQueue::setCopying(EntryId id, bool copying) {
    edit([&](Change& change) {
        const int row = m_entries.rowOf(id);
        // Returning when nothing would change keeps observers from hearing about changes that did
        // not happen.
        if (row < 0 || m_entries.at(row).copying == copying)
            return;
        m_entries.at(row).copying = copying;
        change.changed.push_back(m_entries.at(row));
    });
}

void CopyQueue::setTarget(EntryId id, const std::string& target) {
    edit([&](Change& change) {
        const int row = m_entries.rowOf(id);
        if (row < 0 || m_entries.at(row).target == target)
            return;
        m_entries.at(row).target = target;
        change.changed.push_back(m_entries.at(row));
    });
}

bool CopyQueue::recordTarget(const std::string& source, const std::string& target, bool replace) {
    // With no journal there is nothing to record into, so this counts as success.
    if (!m_journal)
        return true;
    return replace ? m_journal->journalRebind(source, target) : m_journal->journalAdd(source, target);
}

void CopyQueue::settle(EntryId id, const FileOutcome& outcome) {
    edit([&](Change& change) {
        const int row = m_entries.rowOf(id);
        if (row < 0)
            return;
        QueueEntry& e = m_entries.at(row);
        if (outcome.end == CopyEnd::Stopped && !e.copying)
            return; // its copy ended otherwise before the stop came
        e.lastOutcome = EntryOutcome{outcome.end, outcome.why, outcome.error};
        e.copying = false;
        // m_checkedFrom is left alone, because unchecking keeps it a valid lower bound.
        if (e.checked && !outcome.staysPending()) {
            e.checked = false;
            --m_checked;
        }
        change.changed.push_back(e);
    });
}

void CopyQueue::copied(EntryId id, const std::string& source) {
    // Removing the entry publishes to the observers before the journal forgets the source.
    removeEntry(id);
    forgetCopy(source);
}

void CopyQueue::forgetCopy(const std::string& source) {
    if (m_journal)
        m_journal->journalRemove(source);
}

void CopyQueue::reportProgress(EntryId id, std::int64_t done, std::int64_t size) {
    // Only the publish mutex is taken: progress touches no queue data, but it reaches each
    // observer in order with the edits.
    std::lock_guard inOrder(m_publishMutex);
    for (QueueObserver* observer : m_observers)
        observer->progressChanged(id, done, size);
}

void CopyQueue::saveJournal() {
    if (m_journal)
        m_journal->flush();
}

void CopyQueue::saveJournalIfDue() {
    if (m_journal)
        m_journal->flushIfDue();
}

bool CopyQueue::journalSaved() const {
    // With no journal there is nothing pending, so this counts as saved.
    return !m_journal || m_journal->allSaved();
}

} // namespace vxn
