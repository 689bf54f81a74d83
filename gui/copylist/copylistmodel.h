#pragma once

#include "engine/queue/copyqueue.h"
#include "engine/queue/entrysequence.h"
#include "engine/queue/queueobserver.h"
#include "gui/copylist/folderrows.h"

#include <QAbstractListModel>
#include <QByteArrayList>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace vxn::gui {

// The copy list as the window shows it: a view of the copy queue, which owns the entries and the
// journal. The user's edits go to the queue; what the queue tells (added, removed, changed, from the
// window's thread or the copy's) comes back here and changes the rows, on the window's thread and in
// the order the queue made the changes.
//
// A source is kept as the bytes of its path, as the system names the file: names are case-sensitive
// bytes that need not be valid UTF-8, so two paths are the same entry only when their bytes are equal,
// and the engine and the journal get exactly those bytes. The text shown is a readable decoding of them.
// Every entry has an id that never changes and is never reused.
//
// The user's commands keep the journal of pending copies in step, one journal save per command:
// adding checked entries records them, "Delete from list", "Remove Selected" and "Clear List" remove
// them. setChecked, removeEntry and setTarget by id never touch the journal.
//
// An entry whose copy started before carries that copy's target: the row shows a mark in front and
// the target's folder after the path, and its tool tip (Qt::ToolTipRole) how much of the target is there,
// read from disk only when the tip is asked for.
class CopyListModel : public QAbstractListModel, private vxn::QueueObserver {
    Q_OBJECT

  public:
    using EntryId = vxn::EntryId;
    struct Entry {
        EntryId id = 0;
        QByteArray source; // the path's bytes, handed to the engine and the journal as they are
        bool checked = false;
        // The target a copy of it started with, as the journal keeps it: the copy continues there.
        // Empty while no copy of it has started.
        QByteArray target;
        // What the list shows: made from the bytes when it is asked for, not kept beside them.
        QString text() const;
    };
    enum class AddMode {
        AddOnly = 1, // a new entry goes in unchecked; an existing one is left alone
        AddCheckedAndRecord =
            2 // a new entry goes in checked and into the journal; an existing one is checked
    };
    // Positions are 16-bit in the original list control; an add is dropped once this many are held.
    static constexpr int kMaxEntries = 32762;
    // What the window's queue is: distinct sources, at most kMaxEntries.
    static vxn::QueueOptions queueOptions() { return {std::size_t(kMaxEntries), true}; }

    // Shows `queue`, which outlives the model.
    explicit CopyListModel(vxn::CopyQueue& queue, QObject* parent = nullptr);
    ~CopyListModel() override;

    vxn::CopyQueue& queue() const { return m_queue; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // One add: `position` is the row to insert at, or -1 to append.
    void add(const QByteArray& source, int position, AddMode mode);
    // The same as calling add() for each path in order with the same position (so paths inserted at
    // a row end up there in reverse order), with one journal save and one view update.
    void addSources(const QByteArrayList& sources, int position, AddMode mode);
    // Text forms of the two above, for paths that come as text (typed, or listed by Qt): their bytes
    // are the system's encoding of the text.
    void add(const QString& path, int position, AddMode mode);
    void addPaths(const QStringList& paths, int position, AddMode mode);

    // A path's bytes from its text, and the text shown for a path's bytes (names that are not valid
    // UTF-8 show with replacement characters).
    static QByteArray sourceOf(const QString& path);
    static QString textOf(const QByteArray& source);

    // The journal's pending copies at start, as (source, target) pairs in journal order: appended
    // unchecked, each with the target its copy started with (empty: none). A source already on the
    // list keeps its place and takes the target when it has none; of duplicates the first counts.
    void restorePending(const std::vector<std::pair<QByteArray, QByteArray>>& entries);
    // restorePending for the journal's entries as loaded, taken over rather than copied: a long journal is
    // not held twice or three times while the list fills.
    void restoreJournalEntries(std::vector<vxn::JournalEntry> entries);

    int count() const { return m_rows.size(); }
    int checkedCount() const { return m_checked; }
    // How many entries have a target: copies started before, waiting to continue.
    int pendingCount() const { return m_pending; }
    // How many checked entries have a target: the pending copies "Remove Selected" would drop.
    int checkedPendingCount() const;
    // "n files, m selected", the list's hover tip.
    QString summary() const;
    // "file" for one, "files" for any other number.
    static QString fileWord(qint64 n);

    QString textAt(int row) const;
    QByteArray sourceAt(int row) const;
    // The row of the entry whose source is exactly these bytes, -1 when none.
    int rowOfSource(const QByteArray& source) const;
    bool isCheckedAt(int row) const;
    EntryId idAt(int row) const;
    // The row of an entry, -1 once it has left the list.
    int rowOf(EntryId id) const;
    QStringList texts() const;
    void setCheckedRows(const QList<int>& rows, bool checked);

    // The first checked entry from the top, if any.
    std::optional<Entry> firstChecked() const;
    std::optional<Entry> entry(EntryId id) const;
    // Returns false when the entry has left the list.
    bool setChecked(EntryId id, bool checked);
    // Removes the entry from the list only; its journal record stays.
    bool removeEntry(EntryId id);
    // The entry's copy goes to `target` (the journal is not told). False when the entry has left.
    bool setTarget(EntryId id, const QByteArray& target);
    QByteArray targetAt(int row) const;
    // "Continues into /backup/film.avi - 42 % copied" for an entry with a target (the partial file
    // target + ".vx", else the target itself, against the source's size), empty for one without.
    QString pendingTipAt(int row) const;
    // Checks every entry that has a target; returns how many were checked by this.
    int checkPending();

    // "Delete from list": removes the entry at `row` from the journal and the list.
    bool deleteRow(int row);
    // "Remove Selected": removes every checked entry from the journal and the list; returns how many.
    int removeChecked();
    // "Clear List": empties the list and the journal.
    void clear();

  signals:
    void summaryChanged(const QString& summary);
    // The list came to hold entries with a target, or lost its last one.
    void pendingPresenceChanged(bool present);

  private:
    // What the queue tells, taken over to the window's thread (at once when told there).
    void entriesAdded(vxn::EntryId before, const std::vector<vxn::QueueEntry>& entries) override;
    void entriesRemoved(const std::vector<vxn::EntryId>& ids) override;
    void entriesChanged(const std::vector<vxn::QueueEntry>& entries) override;
    void queueCleared() override;
    bool onOwnThread() const;

    void showAdded(vxn::EntryId before, const std::vector<vxn::QueueEntry>& entries);
    void showRemoved(const std::vector<vxn::EntryId>& ids);
    void showChanged(const std::vector<vxn::QueueEntry>& entries);
    void showCleared();
    void removeRowsRange(int first, int last);
    void notifySummary();
    void addPending(int delta);
    // What the list keeps of an entry: the queue holds its paths, read when a row is shown or asked
    // for, so that a long list is held once.
    struct Row {
        EntryId id = 0;
        bool checked = false;
        bool hasTarget = false;
    };
    static Row rowOfEntry(const vxn::QueueEntry& entry);
    // Whether the row's source is a folder, and its file count once known.
    FolderRows::Info folderInfo(const Row& row) const;
    // The entry of a row as the queue holds it now; its paths are empty when it has just left.
    Entry entryOf(const Row& row) const;

    vxn::CopyQueue& m_queue;
    vxn::EntrySequence<Row> m_rows;
    int m_checked = 0;
    int m_pending = 0;     // entries with a target
    FolderRows* m_folders; // owned (a child)
};

} // namespace vxn::gui
