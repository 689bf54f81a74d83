/*
 * Presents the copy queue as a Qt list model. Edits and adds go to the queue, and the queue's
 * observer calls come back through the entries* and queueCleared methods. Calls arriving from
 * another thread are queued onto the model's thread first. Each row keeps only an id, its check
 * state and whether it has a target; entryOf reads the paths back from the queue whenever a row is
 * shown. Every show method keeps m_checked and m_pending in step with the rows. addPending signals
 * only when the list gains its first entry with a target or loses its last.
 */
#include "gui/copylist/copylistmodel.h"

#include "engine/copy/batchprogress.h"
#include "gui/copylist/folderrows.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QLocale>
#include <QStyle>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

namespace vxn::gui {

namespace {

std::string StdBytes(const QByteArray& bytes) {
    // Both conversions copy by explicit length, so path bytes pass through unchanged, zero bytes
    // included.
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), qsizetype(text.size()));
}

// The size of the regular file these bytes name, -1 when there is none.
qint64 FileSize(const QByteArray& path) {
    // The error_code overloads keep filesystem failures from throwing. A missing path, a folder or
    // an unreadable size all come back as -1.
    std::error_code error;
    const std::filesystem::path p(StdBytes(path));
    if (!std::filesystem::is_regular_file(p, error))
        return -1;
    const std::uintmax_t size = std::filesystem::file_size(p, error);
    return error ? -1 : qint64(size);
}

// Whole percent of `total` that `copied` is, rounded down so that 100 means every byte is there.
qint64 PercentOf(qint64 copied, qint64 total) {
    if (total <= 0)
        return 100;
    // Dividing first keeps copied * 100 from overflowing on large files. For 50 of 200 bytes this
    // gives 0 * 100 + 5000 / 200 = 25. A partial file longer than its source is capped at 100.
    return std::min<qint64>(100, copied / total * 100 + copied % total * 100 / total);
}

// The mark at the start of the row of an entry with a target, visible however narrow the list.
const QIcon& PendingIcon() {
    // The function-local static is made on the first call and shared by every row after it.
    static const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MediaSeekForward);
    return icon;
}

// The mark of a folder's row.
const QIcon& FolderIcon() {
    static const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    return icon;
}

// What follows the path in the row of an entry with a target: an arrow and the target's folder.
QString RowSuffix(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    // "/backup/film.avi" gives "/backup", "/film.avi" gives "/", and a target with no slash is
    // shown whole.
    const QByteArray folder = slash > 0 ? target.left(slash) : slash == 0 ? QByteArray("/") : target;
    return QStringLiteral("  \u2192 ") + QString::fromUtf8(folder);
}

} // namespace

CopyListModel::CopyListModel(vxn::CopyQueue& queue, QObject* parent)
    : QAbstractListModel(parent), m_queue(queue), m_folders(new FolderRows(this)) {
    // A folder's row is marked, and shows its file count, once they are known.
    connect(m_folders, &FolderRows::changed, this, [this](vxn::EntryId id) {
        // A folder whose entry has left the list has no row, and its change is ignored.
        if (const int row = rowOf(id); row >= 0)
            emit dataChanged(index(row), index(row), {Qt::DisplayRole, Qt::DecorationRole});
    });
    // Entries the queue held before the view came.
    const std::vector<vxn::QueueEntry> held = m_queue.entries();
    // Entries already in the queue are shown as one append before the observer is registered.
    if (!held.empty())
        showAdded(vxn::kNoEntry, held);
    m_queue.addObserver(this);
}

CopyListModel::~CopyListModel() {
    m_queue.removeObserver(this);
}

int CopyListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant CopyListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    const Row& row = m_rows.at(index.row());
    if (role == Qt::CheckStateRole)
        return row.checked ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::DecorationRole) {
        // When an entry has both a target and a folder, the pending mark is shown instead of the
        // folder mark.
        if (row.hasTarget)
            return PendingIcon();
        // folderInfo falls back to FolderRows::infoFor when nothing is known yet for this id.
        return folderInfo(row).folder ? QVariant(FolderIcon()) : QVariant();
    }
    if (role == Qt::ToolTipRole)
        return row.hasTarget ? QVariant(pendingTipAt(index.row())) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const Entry e = entryOf(row);
    switch (role) {
    case Qt::DisplayRole: {
        QString text = e.text();
        // The file count is appended only once it is known, meaning files is not negative. It is
        // formatted by FormatCount with the locale's decimal point.
        if (const FolderRows::Info folder = folderInfo(row); folder.folder && folder.files >= 0)
            text += QStringLiteral(" (%1 %2)")
                        .arg(QString::fromStdString(
                            vxn::FormatCount(folder.files, QLocale().decimalPoint().toStdString())))
                        .arg(fileWord(folder.files));
        // The target's folder comes after the count, so a folder with a target shows its path, its
        // count and then the arrow.
        return e.target.isEmpty() ? text : text + RowSuffix(e.target);
    }
    case Qt::EditRole:
        return e.text();
    default:
        return {};
    }
}

bool CopyListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= count() || role != Qt::CheckStateRole)
        return false;
    // Any value other than Qt::Unchecked checks the entry. The row itself changes only when the
    // queue reports the change back and showChanged runs.
    m_queue.setChecked(idAt(index.row()), value.toInt() != Qt::Unchecked);
    return true;
}

Qt::ItemFlags CopyListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid row can be checked and selected. None is editable, because ItemIsEditable is not
    // set.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

FolderRows::Info CopyListModel::folderInfo(const Row& row) const {
    // A known answer is taken first. Only an unknown id goes to infoFor, with the source read from
    // the queue.
    if (const std::optional<FolderRows::Info> known = m_folders->known(row.id))
        return *known;
    return m_folders->infoFor(row.id, entryOf(row).source);
}

QByteArray CopyListModel::sourceOf(const QString& path) {
    return QFile::encodeName(path);
}

QString CopyListModel::textOf(const QByteArray& source) {
    return QString::fromUtf8(source);
}

QString CopyListModel::Entry::text() const {
    return textOf(source);
}

void CopyListModel::add(const QString& path, int position, AddMode mode) {
    addSources(QByteArrayList{sourceOf(path)}, position, mode);
}

void CopyListModel::addPaths(const QStringList& paths, int position, AddMode mode) {
    QByteArrayList sources;
    sources.reserve(paths.size());
    for (const QString& path : paths)
        sources.append(sourceOf(path));
    addSources(sources, position, mode);
}

void CopyListModel::add(const QByteArray& source, int position, AddMode mode) {
    addSources(QByteArrayList{source}, position, mode);
}

void CopyListModel::addSources(const QByteArrayList& sources, int position, AddMode mode) {
    std::vector<std::string> paths;
    paths.reserve(std::size_t(sources.size()));
    for (const QByteArray& source : sources)
        paths.push_back(StdBytes(source));
    vxn::CopyQueue::Placement placement;
    // Outside 0..count() the placement stays default-constructed. At count() the entry to insert
    // before is kNoEntry; inside the list it is the id now at that row.
    if (position >= 0 && position <= count())
        placement = {false, position < count() ? idAt(position) : vxn::kNoEntry};
    // The model's AddMode is mapped to the queue's, so any value other than AddCheckedAndRecord
    // only adds.
    m_queue.add(paths, placement,
                mode == AddMode::AddCheckedAndRecord ? vxn::CopyQueue::AddMode::AddCheckedAndRecord
                                                     : vxn::CopyQueue::AddMode::AddOnly);
}

void CopyListModel::restorePending(const std::vector<std::pair<QByteArray, QByteArray>>& entries) {
    std::vector<vxn::JournalEntry> pending;
    pending.reserve(entries.size());
    for (const auto& [source, target] : entries)
        pending.push_back({StdBytes(source), StdBytes(target)});
    // The pairs become journal entries and go to the queue in one call, in the order given.
    m_queue.restoreJournalEntries(std::move(pending));
}

void CopyListModel::restoreJournalEntries(std::vector<vxn::JournalEntry> entries) {
    m_queue.restoreJournalEntries(std::move(entries));
}

QString CopyListModel::fileWord(qint64 n) {
    // English has its word for one; the other is a plural message, so that a language whose forms
    // split differently (French takes the singular for 0 too) picks its own form by the count.
    return n == 1 ? tr("file")
                  : tr("files", nullptr, int(std::min<qint64>(n, std::numeric_limits<int>::max())));
}

QString CopyListModel::summary() const {
    return tr("%1 %2, %3 selected").arg(count()).arg(fileWord(count())).arg(m_checked);
}

QString CopyListModel::textAt(int row) const {
    return row >= 0 && row < count() ? entryOf(m_rows.at(row)).text() : QString();
}

QByteArray CopyListModel::sourceAt(int row) const {
    return row >= 0 && row < count() ? entryOf(m_rows.at(row)).source : QByteArray();
}

int CopyListModel::rowOfSource(const QByteArray& source) const {
    // The source is matched by its exact bytes in the queue and then mapped through its id. The
    // row returned is therefore whatever the shown rows hold for that id now.
    const std::optional<EntryId> id = m_queue.idOfSource(StdBytes(source));
    return id ? rowOf(*id) : -1;
}

bool CopyListModel::isCheckedAt(int row) const {
    return row >= 0 && row < count() && m_rows.at(row).checked;
}

CopyListModel::EntryId CopyListModel::idAt(int row) const {
    return row >= 0 && row < count() ? m_rows.at(row).id : 0;
}

int CopyListModel::rowOf(EntryId id) const {
    return m_rows.rowOf(id);
}

QStringList CopyListModel::texts() const {
    QStringList list;
    list.reserve(count());
    for (const Row& row : m_rows)
        list.append(entryOf(row).text());
    return list;
}

void CopyListModel::setCheckedRows(const QList<int>& rows, bool checked) {
    std::vector<EntryId> ids;
    ids.reserve(std::size_t(rows.size()));
    for (const int row : rows)
        if (row >= 0 && row < count())
            ids.push_back(idAt(row));
    m_queue.setChecked(ids, checked);
}

std::optional<CopyListModel::Entry> CopyListModel::firstChecked() const {
    for (const Row& row : m_rows)
        if (row.checked)
            return entryOf(row);
    return std::nullopt;
}

std::optional<CopyListModel::Entry> CopyListModel::entry(EntryId id) const {
    const int row = rowOf(id);
    if (row < 0)
        return std::nullopt;
    return entryOf(m_rows.at(row));
}

bool CopyListModel::setChecked(EntryId id, bool checked) {
    return m_queue.setChecked(id, checked);
}

bool CopyListModel::removeEntry(EntryId id) {
    return m_queue.removeEntry(id);
}

bool CopyListModel::setTarget(EntryId id, const QByteArray& target) {
    // Testing the row first means an entry that has left the list returns false without reaching
    // the queue.
    if (rowOf(id) < 0)
        return false;
    m_queue.setTarget(id, StdBytes(target));
    return true;
}

QByteArray CopyListModel::targetAt(int row) const {
    return row >= 0 && row < count() ? entryOf(m_rows.at(row)).target : QByteArray();
}

QString CopyListModel::pendingTipAt(int row) const {
    if (row < 0 || row >= count())
        return {};
    const Entry e = entryOf(m_rows.at(row));
    const QByteArray& target = e.target;
    if (target.isEmpty())
        return {};
    const QString head = tr("Continues into %1").arg(QString::fromUtf8(target));
    // Both sizes are read from disk on every call, and nothing is cached.
    const qint64 total = FileSize(e.source);
    if (total < 0)
        return head + tr(" - source not found");
    // The partial file with the .vx suffix is measured first. The target itself counts as the
    // copied part only when the partial file is missing.
    qint64 copied = FileSize(target + ".vx");
    if (copied < 0)
        copied = FileSize(target);
    if (copied < 0)
        return head + tr(" - nothing copied yet");
    // A source of size 0 makes PercentOf return 100.
    return head + tr(" - %1 % copied").arg(PercentOf(copied, total));
}

int CopyListModel::checkedPendingCount() const {
    // Both counts are kept, so the common cases need no scan.
    if (m_pending == 0 || m_checked == 0)
        return 0;
    int n = 0;
    for (const Row& row : m_rows)
        n += int(row.checked && row.hasTarget);
    return n;
}

int CopyListModel::checkPending() {
    // When no entry has a target, the queue is not asked and 0 is returned.
    return m_pending == 0 ? 0 : m_queue.checkPending();
}

bool CopyListModel::deleteRow(int row) {
    if (row < 0 || row >= count())
        return false;
    return m_queue.deleteEntry(idAt(row));
}

int CopyListModel::removeChecked() {
    const int removed = m_queue.removeChecked();
    if (removed == 0)
        notifySummary(); // refreshed all the same
    return removed;
}

void CopyListModel::clear() {
    m_queue.clear();
}

// --- what the queue tells --------------------------------------------------------------------------

bool CopyListModel::onOwnThread() const {
    return QThread::currentThread() == thread();
}

// A change told from another thread (the copy's) is queued behind what it told before, so that the
// rows change in the queue's order; one for an entry that has left by then finds no row.
void CopyListModel::entriesAdded(vxn::EntryId before, const std::vector<vxn::QueueEntry>& entries) {
    // The queued lambda holds its own copy of the entries. Because this model is the context
    // object, Qt drops the call if the model is destroyed before it runs.
    if (onOwnThread())
        showAdded(before, entries);
    else
        QMetaObject::invokeMethod(
            this, [this, before, entries] { showAdded(before, entries); }, Qt::QueuedConnection);
}

void CopyListModel::entriesRemoved(const std::vector<vxn::EntryId>& ids) {
    if (onOwnThread())
        showRemoved(ids);
    else
        QMetaObject::invokeMethod(
            this, [this, ids] { showRemoved(ids); }, Qt::QueuedConnection);
}

void CopyListModel::entriesChanged(const std::vector<vxn::QueueEntry>& entries) {
    if (onOwnThread())
        showChanged(entries);
    else
        QMetaObject::invokeMethod(
            this, [this, entries] { showChanged(entries); }, Qt::QueuedConnection);
}

void CopyListModel::queueCleared() {
    if (onOwnThread())
        showCleared();
    else
        QMetaObject::invokeMethod(
            this, [this] { showCleared(); }, Qt::QueuedConnection);
}

CopyListModel::Row CopyListModel::rowOfEntry(const vxn::QueueEntry& entry) {
    // hasTarget records only whether a target exists; the target's bytes stay in the queue.
    return {entry.id, entry.checked, !entry.target.empty()};
}

CopyListModel::Entry CopyListModel::entryOf(const Row& row) const {
    const std::optional<vxn::QueueEntry> held = m_queue.entry(row.id);
    // An entry already gone from the queue keeps its id and check state but gets an empty source
    // and target.
    if (!held)
        return {row.id, {}, row.checked, {}};
    return {row.id, Bytes(held->source), row.checked, Bytes(held->target)};
}

void CopyListModel::showAdded(vxn::EntryId before, const std::vector<vxn::QueueEntry>& entries) {
    std::vector<Row> fresh;
    fresh.reserve(entries.size());
    int checked = 0, targets = 0;
    for (const vxn::QueueEntry& e : entries) {
        fresh.push_back(rowOfEntry(e));
        checked += int(e.checked);
        targets += int(!e.target.empty());
    }
    // When before is kNoEntry, or its entry no longer has a row, the entries go to the end.
    const int row = before == vxn::kNoEntry ? -1 : rowOf(before);
    const int at = row >= 0 ? row : count();
    // The counts change inside the insert block. addPending and the summary follow endInsertRows,
    // so listeners react to rows that are already in place.
    beginInsertRows({}, at, at + int(fresh.size()) - 1);
    m_rows.insert(at, fresh);
    m_checked += checked;
    endInsertRows();
    addPending(targets);
    notifySummary();
}

void CopyListModel::showRemoved(const std::vector<vxn::EntryId>& ids) {
    // Folder info is dropped for every id told, including ids that have no row.
    for (const vxn::EntryId id : ids)
        m_folders->forget(id);
    std::vector<int> rows;
    rows.reserve(ids.size());
    for (const vxn::EntryId id : ids)
        if (const int row = rowOf(id); row >= 0)
            rows.push_back(row);
    if (rows.empty())
        return;
    // The rows are sorted so that RowRuns can group them into runs. Each run's pair is used as the
    // first and last row of one removal.
    std::sort(rows.begin(), rows.end());
    const std::vector<std::pair<int, int>> runs = vxn::RowRuns(rows);
    if (int(runs.size()) <= vxn::kMaxRemovalRuns) {
        // Bottom up, so the rows of the runs still to go stay valid.
        for (auto it = runs.rbegin(); it != runs.rend(); ++it)
            removeRowsRange(it->first, it->second);
    } else {
        // Past kMaxRemovalRuns runs, one model reset takes the place of the many separate
        // removals.
        beginResetModel();
        std::vector<bool> gone(static_cast<std::size_t>(count()));
        int targets = 0;
        for (const int row : rows) {
            gone[std::size_t(row)] = true;
            m_checked -= int(m_rows.at(row).checked);
            targets += int(m_rows.at(row).hasTarget);
        }
        std::size_t row = 0;
        // The predicate's counter lines up with gone only if keepOnly calls it once per row,
        // starting at the top.
        m_rows.keepOnly([&](const Row&) { return !gone[row++]; });
        endResetModel();
        addPending(-targets);
    }
    notifySummary();
}

void CopyListModel::showChanged(const std::vector<vxn::QueueEntry>& entries) {
    int first = -1, last = -1, targets = 0;
    for (const vxn::QueueEntry& e : entries) {
        const int row = rowOf(e.id);
        if (row < 0)
            continue;
        Row& shown = m_rows.at(row);
        // Each count moves by the difference between the new state and the shown one. A repeated
        // report of the same state therefore changes nothing.
        m_checked += int(e.checked) - int(shown.checked);
        targets += int(!e.target.empty()) - int(shown.hasTarget);
        shown.checked = e.checked;
        shown.hasTarget = !e.target.empty();
        first = first < 0 ? row : std::min(first, row);
        last = std::max(last, row);
    }
    // When none of the reported entries has a row, nothing is signalled.
    if (first < 0)
        return;
    // One dataChanged covers the span from the lowest to the highest changed row, including
    // unchanged rows between them.
    emit dataChanged(index(first), index(last),
                     {Qt::CheckStateRole, Qt::DisplayRole, Qt::DecorationRole, Qt::ToolTipRole});
    addPending(targets);
    notifySummary();
}

void CopyListModel::showCleared() {
    m_folders->clear();
    beginResetModel();
    m_rows.clear();
    m_checked = 0;
    endResetModel();
    // Subtracting m_pending brings it to zero, with one pendingPresenceChanged(false) when it was
    // above zero.
    addPending(-m_pending);
    notifySummary();
}

void CopyListModel::removeRowsRange(int first, int last) {
    beginRemoveRows({}, first, last);
    int targets = 0;
    // The counts are taken before the erase, while the rows are still there.
    for (int row = first; row <= last; ++row) {
        m_checked -= int(m_rows.at(row).checked);
        targets += int(m_rows.at(row).hasTarget);
    }
    m_rows.erase(first, last);
    endRemoveRows();
    addPending(-targets);
}

void CopyListModel::notifySummary() {
    emit summaryChanged(summary());
}

void CopyListModel::addPending(int delta) {
    if (delta == 0)
        return;
    // Only crossing zero signals. 0 to 3 emits true, 3 to 5 emits nothing, and 5 to 0 emits false.
    const bool before = m_pending > 0;
    m_pending += delta;
    if ((m_pending > 0) != before)
        emit pendingPresenceChanged(m_pending > 0);
}

} // namespace vxn::gui
