#pragma once

#include "engine/journal/journalrecord.h"
#include "engine/queue/entrysequence.h"
#include "engine/queue/queueentry.h"
#include "engine/queue/sourceindex.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vxn {

class Journal;
class QueueObserver;

/// How a queue behaves towards what is added to it.
struct QueueOptions {
    /// An add stops once this many entries are held.
    std::size_t maxEntries = std::numeric_limits<std::size_t>::max();
    /// True: a source already held is not added again (an add that would record it checks it).
    /// False: every source given is an entry of its own, as the command line gives them.
    bool distinctSources = true;
};

/// The sources waiting to be copied, in order, and the journal of pending copies that keeps them
/// across runs. The window's list and the command line fill it; the copy batch takes its work from
/// it, top to bottom, and tells it how each copy ended. It is the only writer of the journal.
///
/// Safe to use from any thread. Every change is told to the observers, in the order the changes
/// were made (see QueueObserver).
class CopyQueue {
  public:
    enum class AddMode {
        AddOnly,            ///< a new entry goes in unchecked; one already held is left alone
        AddCheckedAndRecord ///< a new entry goes in checked and into the journal; one held is checked
    };
    /// Where added entries go. `atEnd` true: appended in the order given. Else each lands on top of
    /// the one added before it, right before `before` (kNoEntry, or an entry that left: the end).
    struct Placement {
        bool atEnd = true;
        EntryId before = kNoEntry;
    };

    /// `journal` may be null (no journal kept); not owned.
    explicit CopyQueue(Journal* journal, QueueOptions options = {});
    CopyQueue(const CopyQueue&) = delete;
    CopyQueue& operator=(const CopyQueue&) = delete;

    void addObserver(QueueObserver* observer);
    void removeObserver(QueueObserver* observer);

    // --- the user's edits: each is one journal save ------------------------------------------
    /// Returns the ids of the entries it made, in the order of `sources`.
    std::vector<EntryId> add(const std::vector<std::string>& sources, Placement placement, AddMode mode);
    /// The same, taking the strings: a long list is not held twice more while the journal records it.
    std::vector<EntryId> add(std::vector<std::string>&& sources, Placement placement, AddMode mode);
    /// The journal's pending copies at start, as (source, target) pairs in journal order: appended
    /// unchecked, each with the target its copy started with. A source already held keeps its place
    /// and takes the target when it has none; of duplicates the first counts. Writes no journal.
    void restorePending(const std::vector<std::pair<std::string, std::string>>& entries);
    /// restorePending, taking the journal's entries over as loaded (no copy of a long journal).
    void restoreJournalEntries(std::vector<JournalEntry> entries);
    /// False when the entry has left.
    bool setChecked(EntryId id, bool checked);
    void setChecked(const std::vector<EntryId>& ids, bool checked);
    /// Checks every entry that has a target; returns how many were checked by this.
    int checkPending();
    /// Removes the entry and its journal record. False when it has left.
    bool deleteEntry(EntryId id);
    /// Removes the entry only: its journal record stays (its copy is taken up again elsewhere). False
    /// when it has left.
    bool removeEntry(EntryId id);
    /// Removes every checked entry and their journal records; returns how many.
    int removeChecked();
    /// Empties the queue and the journal.
    void clear();

    // --- reading ---------------------------------------------------------------------------------
    std::optional<QueueEntry> entry(EntryId id) const;
    /// The entry that holds `source` (the first, where sources may repeat).
    std::optional<EntryId> idOfSource(const std::string& source) const;
    /// The first checked entry from the top.
    std::optional<QueueEntry> firstChecked() const;
    /// Every checked entry, from the top.
    std::vector<QueueEntry> checkedEntries() const;
    /// Every entry, from the top.
    std::vector<QueueEntry> entries() const;
    /// Every entry whose last copy in this run failed, from the top.
    std::vector<QueueEntry> failedEntries() const;
    int size() const;
    int checkedCount() const;

    // --- the batch's steps ----------------------------------------------------------------------
    /// A batch begins: the journal's saves may trail by a second from now on. Returns the targets
    /// the journal says copies were started into before (source -> target).
    std::unordered_map<std::string, std::string> beginBatch();
    /// The batch ended: the journal is saved at once again, and what trailed is written.
    void endBatch();
    /// The copy of the entry starts (or stops being worked on, `copying` false).
    void setCopying(EntryId id, bool copying);
    /// The entry's copy goes to `target` (empty: it is bound to none). List only: the journal is
    /// told by recordTarget once the copy has a partial file to continue.
    void setTarget(EntryId id, const std::string& target);
    /// Records in the journal that `source` is copied into `target`; `replace` also replaces a
    /// target the record holds. False when the names are too long for the journal.
    bool recordTarget(const std::string& source, const std::string& target, bool replace = false);
    /// How the entry's copy ended, when the entry stays: it is unchecked unless the file stays
    /// pending (FileOutcome::staysPending). A stop is ignored for an entry whose copy already ended
    /// otherwise.
    void settle(EntryId id, const FileOutcome& outcome);
    /// The copy of `source` is complete: its entry leaves the queue and its journal record goes.
    void copied(EntryId id, const std::string& source);
    /// The journal forgets `source` (a copy that will not be continued); its entry stays.
    void forgetCopy(const std::string& source);
    /// Tells the observers how far the entry's copy is.
    void reportProgress(EntryId id, std::int64_t done, std::int64_t size);

    // --- the journal's saves ----------------------------------------------------------------------
    /// Writes what trails now, and waits for it.
    void saveJournal();
    /// Writes what trails when it is due (a periodic tick calls it).
    void saveJournalIfDue();
    /// True when every change reached the journal's file (or there is no journal).
    bool journalSaved() const;
    bool keepsJournal() const { return m_journal != nullptr; }

  private:
    struct Change;
    // Runs `change` under the data lock and tells the observers what it returns, in order.
    template <class Edit> void edit(Edit change);
    void publish(Change& change);
    // Both adds and the restore; `taken`, when given, is `sources` itself, whose strings the entries
    // or the journal may take; `targets`, when given, holds a target (or nothing) for each source.
    std::vector<EntryId> addSources(const std::vector<std::string>& sources, std::vector<std::string>* taken,
                                    std::vector<std::string>* targets, Placement placement, AddMode mode);
    // Gives the entry `id` (at `row`, or among `fresh` when -1) `target` if it has none.
    void giveTargetLocked(EntryId id, int row, std::string target, std::vector<QueueEntry>& fresh,
                          Change& change);
    // Under m_mutex.
    int firstCheckedRowLocked() const;
    void setCheckedLocked(int row, bool checked, Change& change);
    void eraseRowsLocked(int first, int last, Change& change);
    /// The entry whose source is `source`, among those held and `fresh` ones not held yet.
    std::optional<EntryId> idOfSourceLocked(const std::string& source,
                                            const std::vector<QueueEntry>& fresh = {}) const;
    void removeLocked(const std::vector<bool>& gone, Change& change);

    Journal* m_journal;
    QueueOptions m_options;
    // Held from a change until its observers have heard it, so they hear changes in order.
    std::recursive_mutex m_publishMutex;
    mutable std::mutex m_mutex;
    std::vector<QueueObserver*> m_observers;
    EntrySequence<QueueEntry> m_entries;
    SourceIndex m_idBySource;      // with distinctSources only
    mutable int m_checkedFrom = 0; // no entry above this row is checked
    int m_checked = 0;
    EntryId m_nextId = 1;
};

} // namespace vxn
