#include "gui/copylist/copylistmodel.h"

#include "engine/journal/journal.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QSet>
#include <QStyle>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace vxn::gui {

namespace {

std::string StdBytes(const QByteArray& bytes) {
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// Past this many separate runs of rows a single reset is cheaper than one removal per run.
constexpr int kMaxRemovalRuns = 64;

// The size of the regular file these bytes name, -1 when there is none.
qint64 FileSize(const QByteArray& path) {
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
    return std::min<qint64>(100, copied / total * 100 + copied % total * 100 / total);
}

// The mark at the start of the row of an entry with a target, visible however narrow the list.
const QIcon& PendingIcon() {
    static const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MediaSeekForward);
    return icon;
}

// What follows the path in the row of an entry with a target: an arrow and the target's folder.
QString RowSuffix(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? target.left(slash) : slash == 0 ? QByteArray("/") : target;
    return QStringLiteral("  \u2192 ") + QString::fromUtf8(folder);
}

} // namespace

CopyListModel::CopyListModel(vxn::Journal* journal, QObject* parent)
    : QAbstractListModel(parent), m_journal(journal) {}

int CopyListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant CopyListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    const Entry& e = m_entries[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return e.target.isEmpty() ? e.text : e.text + RowSuffix(e.target);
    case Qt::EditRole:
        return e.text;
    case Qt::ToolTipRole:
        return e.target.isEmpty() ? QVariant() : QVariant(pendingTipAt(index.row()));
    case Qt::DecorationRole:
        return e.target.isEmpty() ? QVariant() : QVariant(PendingIcon());
    case Qt::CheckStateRole:
        return e.checked ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool CopyListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= count() || role != Qt::CheckStateRole)
        return false;
    const bool checked = value.toInt() != Qt::Unchecked;
    Entry& e = m_entries[std::size_t(index.row())];
    if (e.checked != checked) {
        e.checked = checked;
        m_checked += checked ? 1 : -1;
        if (checked)
            markChecked(index.row());
        emit dataChanged(index, index, {Qt::CheckStateRole});
        notifySummary();
    }
    return true;
}

Qt::ItemFlags CopyListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

QByteArray CopyListModel::sourceOf(const QString& path) {
    return QFile::encodeName(path);
}

QString CopyListModel::textOf(const QByteArray& source) {
    return QString::fromUtf8(source);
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
    const bool record = mode == AddMode::AddCheckedAndRecord;
    std::vector<Entry> fresh;
    QSet<EntryId> toCheck;
    std::vector<std::string> journalSources;
    int held = count();
    for (const QByteArray& source : sources) {
        if (held >= kMaxEntries)
            break; // a full list drops the add before looking for the path
        const auto found = m_idByKey.constFind(source);
        if (found == m_idByKey.cend()) {
            const EntryId id = m_nextId++;
            m_idByKey.insert(source, id);
            fresh.push_back({id, source, textOf(source), record, {}});
            ++held;
            if (record)
                journalSources.push_back(StdBytes(source));
        } else if (record) {
            toCheck.insert(found.value());
        }
    }
    if (fresh.empty() && toCheck.isEmpty())
        return;

    if (!toCheck.isEmpty()) {
        int first = -1, last = -1;
        const auto check = [&](int row) {
            Entry& e = m_entries[std::size_t(row)];
            if (e.checked)
                return;
            e.checked = true;
            ++m_checked;
            markChecked(row);
            first = first < 0 ? row : std::min(first, row);
            last = std::max(last, row);
        };
        if (toCheck.size() < count() / 8) {
            for (const EntryId id : std::as_const(toCheck))
                if (const int row = rowOf(id); row >= 0) // not one of the fresh entries
                    check(row);
        } else {
            // Much of the list sent again: one pass over it is cheaper than a lookup per entry.
            for (int row = 0; row < count(); ++row)
                if (!m_entries[std::size_t(row)].checked && toCheck.contains(m_entries[std::size_t(row)].id))
                    check(row);
        }
        if (first >= 0)
            emit dataChanged(index(first), index(last), {Qt::CheckStateRole});
    }

    if (!fresh.empty()) {
        const int n = int(fresh.size());
        int at = count();
        if (position >= 0 && position <= count()) {
            at = position;
            std::reverse(fresh.begin(), fresh.end()); // each add lands on top of the previous one
        }
        beginInsertRows({}, at, at + n - 1);
        insertEntries(at, fresh);
        if (record)
            m_checked += n;
        endInsertRows();
    }

    if (m_journal && !journalSources.empty())
        m_journal->journalAddSources(journalSources);
    notifySummary();
}

void CopyListModel::restorePending(const std::vector<std::pair<QByteArray, QByteArray>>& entries) {
    QByteArrayList sources;
    sources.reserve(qsizetype(entries.size()));
    for (const auto& [source, target] : entries)
        sources.append(source);
    addSources(sources, -1, AddMode::AddOnly);

    int first = -1, last = -1, gained = 0;
    for (const auto& [source, target] : entries) {
        if (target.isEmpty())
            continue;
        const int row = rowOfSource(source);
        if (row < 0)
            continue; // the list was full
        Entry& e = m_entries[std::size_t(row)];
        if (!e.target.isEmpty())
            continue;
        e.target = target;
        ++gained;
        first = first < 0 ? row : std::min(first, row);
        last = std::max(last, row);
    }
    if (first < 0)
        return;
    emit dataChanged(index(first), index(last), {Qt::DisplayRole, Qt::DecorationRole, Qt::ToolTipRole});
    addPending(gained);
}

QString CopyListModel::fileWord(qint64 n) {
    return n == 1 ? QStringLiteral("file") : QStringLiteral("files");
}

QString CopyListModel::summary() const {
    return QStringLiteral("%1 %2, %3 selected").arg(count()).arg(fileWord(count())).arg(m_checked);
}

QString CopyListModel::textAt(int row) const {
    return row >= 0 && row < count() ? m_entries[std::size_t(row)].text : QString();
}

QByteArray CopyListModel::sourceAt(int row) const {
    return row >= 0 && row < count() ? m_entries[std::size_t(row)].source : QByteArray();
}

int CopyListModel::rowOfSource(const QByteArray& source) const {
    const auto found = m_idByKey.constFind(source);
    return found == m_idByKey.cend() ? -1 : rowOf(found.value());
}

bool CopyListModel::isCheckedAt(int row) const {
    return row >= 0 && row < count() && m_entries[std::size_t(row)].checked;
}

CopyListModel::EntryId CopyListModel::idAt(int row) const {
    return row >= 0 && row < count() ? m_entries[std::size_t(row)].id : 0;
}

int CopyListModel::rowOf(EntryId id) const {
    const auto found = m_slotById.constFind(id);
    return found == m_slotById.cend() ? -1 : int(found.value() - m_top);
}

QStringList CopyListModel::texts() const {
    QStringList list;
    list.reserve(count());
    for (const Entry& e : m_entries)
        list.append(e.text);
    return list;
}

void CopyListModel::setCheckedRows(const QList<int>& rows, bool checked) {
    int first = -1, last = -1;
    for (int row : rows) {
        if (row < 0 || row >= count())
            continue;
        Entry& e = m_entries[std::size_t(row)];
        if (e.checked == checked)
            continue;
        e.checked = checked;
        m_checked += checked ? 1 : -1;
        first = first < 0 ? row : std::min(first, row);
        last = std::max(last, row);
    }
    if (first >= 0 && checked)
        markChecked(first);
    if (first >= 0) {
        emit dataChanged(index(first), index(last), {Qt::CheckStateRole});
        notifySummary();
    }
}

std::optional<CopyListModel::Entry> CopyListModel::firstChecked() const {
    // Rows passed over here stay unchecked until markChecked() or an insertion says otherwise, so
    // a batch that unchecks its way down the list looks at each row about once.
    const int n = count();
    int row = std::min(m_checkedFrom, n);
    while (row < n && !m_entries[std::size_t(row)].checked)
        ++row;
    m_checkedFrom = row;
    if (row == n)
        return std::nullopt;
    return m_entries[std::size_t(row)];
}

std::optional<CopyListModel::Entry> CopyListModel::entry(EntryId id) const {
    const int row = rowOf(id);
    if (row < 0)
        return std::nullopt;
    return m_entries[std::size_t(row)];
}

bool CopyListModel::setChecked(EntryId id, bool checked) {
    const int row = rowOf(id);
    if (row < 0)
        return false;
    setData(index(row), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    return true;
}

bool CopyListModel::removeEntry(EntryId id) {
    const int row = rowOf(id);
    if (row < 0)
        return false;
    removeRowsRange(row, row);
    notifySummary();
    return true;
}

bool CopyListModel::setTarget(EntryId id, const QByteArray& target) {
    const int row = rowOf(id);
    if (row < 0)
        return false;
    Entry& e = m_entries[std::size_t(row)];
    if (e.target == target)
        return true;
    const int delta = int(!target.isEmpty()) - int(!e.target.isEmpty());
    e.target = target;
    emit dataChanged(index(row), index(row), {Qt::DisplayRole, Qt::DecorationRole, Qt::ToolTipRole});
    addPending(delta);
    return true;
}

QByteArray CopyListModel::targetAt(int row) const {
    return row >= 0 && row < count() ? m_entries[std::size_t(row)].target : QByteArray();
}

QString CopyListModel::pendingTipAt(int row) const {
    const QByteArray target = targetAt(row);
    if (target.isEmpty())
        return {};
    const QString head = QStringLiteral("Continues into %1").arg(QString::fromUtf8(target));
    const qint64 total = FileSize(m_entries[std::size_t(row)].source);
    if (total < 0)
        return head + QStringLiteral(" - source not found");
    qint64 copied = FileSize(target + ".vx");
    if (copied < 0)
        copied = FileSize(target);
    if (copied < 0)
        return head + QStringLiteral(" - nothing copied yet");
    return head + QStringLiteral(" - %1 % copied").arg(PercentOf(copied, total));
}

int CopyListModel::checkedPendingCount() const {
    // Both counts are kept, so the common cases need no scan.
    if (m_pending == 0 || m_checked == 0)
        return 0;
    int n = 0;
    for (const Entry& e : m_entries)
        n += int(e.checked && !e.target.isEmpty());
    return n;
}

int CopyListModel::checkPending() {
    if (m_pending == 0)
        return 0;
    QList<int> rows;
    for (int row = 0; row < count(); ++row)
        if (!m_entries[std::size_t(row)].target.isEmpty() && !m_entries[std::size_t(row)].checked)
            rows.append(row);
    setCheckedRows(rows, true);
    return int(rows.size());
}

bool CopyListModel::deleteRow(int row) {
    if (row < 0 || row >= count())
        return false;
    if (m_journal)
        m_journal->journalRemove(StdBytes(m_entries[std::size_t(row)].source));
    removeRowsRange(row, row);
    notifySummary();
    return true;
}

int CopyListModel::removeChecked() {
    // Runs of checked rows, top to bottom.
    std::vector<std::pair<int, int>> runs;
    std::vector<std::string> sources;
    for (int row = 0; row < count(); ++row) {
        if (!m_entries[std::size_t(row)].checked)
            continue;
        sources.push_back(StdBytes(m_entries[std::size_t(row)].source));
        if (!runs.empty() && runs.back().second == row - 1)
            runs.back().second = row;
        else
            runs.emplace_back(row, row);
    }
    if (sources.empty()) {
        notifySummary();
        return 0;
    }
    if (m_journal)
        m_journal->journalRemoveSources(sources);

    if (int(runs.size()) <= kMaxRemovalRuns) {
        // Bottom up, so the rows of the runs still to go stay valid.
        for (auto it = runs.rbegin(); it != runs.rend(); ++it)
            removeRowsRange(it->first, it->second);
    } else {
        beginResetModel();
        std::deque<Entry> kept;
        int targets = 0;
        for (Entry& e : m_entries) {
            if (e.checked) {
                m_idByKey.remove(e.source);
                targets += int(!e.target.isEmpty());
            } else {
                kept.push_back(std::move(e));
            }
        }
        m_entries = std::move(kept);
        m_checked = 0;
        rebuildSlots();
        endResetModel();
        addPending(-targets);
    }
    notifySummary();
    return int(sources.size());
}

void CopyListModel::clear() {
    beginResetModel();
    m_entries.clear();
    m_idByKey.clear();
    m_checked = 0;
    rebuildSlots();
    endResetModel();
    addPending(-m_pending);
    if (m_journal)
        m_journal->journalClearAndSave();
    notifySummary();
}

void CopyListModel::insertEntries(int at, std::vector<Entry>& fresh) {
    const int n = count();
    const qint64 k = qint64(fresh.size());
    m_slotById.reserve(n + k);
    if (at < n - at) {
        // The rows above move up with the top: the rows below keep their slots.
        m_top -= k;
        for (int row = 0; row < at; ++row)
            m_slotById[m_entries[std::size_t(row)].id] -= k;
    } else {
        for (int row = at; row < n; ++row)
            m_slotById[m_entries[std::size_t(row)].id] += k;
    }
    for (qint64 j = 0; j < k; ++j)
        m_slotById.insert(fresh[std::size_t(j)].id, m_top + at + j);
    if (at < m_checkedFrom) {
        const bool checked =
            std::any_of(fresh.begin(), fresh.end(), [](const Entry& e) { return e.checked; });
        m_checkedFrom = checked ? at : m_checkedFrom + int(k);
    }
    m_entries.insert(m_entries.begin() + at, std::make_move_iterator(fresh.begin()),
                     std::make_move_iterator(fresh.end()));
}

void CopyListModel::removeRowsRange(int first, int last) {
    beginRemoveRows({}, first, last);
    const int n = count();
    const qint64 k = last - first + 1;
    int targets = 0;
    for (int row = first; row <= last; ++row) {
        const Entry& e = m_entries[std::size_t(row)];
        if (e.checked)
            --m_checked;
        targets += int(!e.target.isEmpty());
        m_idByKey.remove(e.source);
        m_slotById.remove(e.id);
    }
    if (first < n - 1 - last) {
        m_top += k;
        for (int row = 0; row < first; ++row)
            m_slotById[m_entries[std::size_t(row)].id] += k;
    } else {
        for (int row = last + 1; row < n; ++row)
            m_slotById[m_entries[std::size_t(row)].id] -= k;
    }
    if (last < m_checkedFrom)
        m_checkedFrom -= int(k);
    else if (first < m_checkedFrom)
        m_checkedFrom = first;
    m_entries.erase(m_entries.begin() + first, m_entries.begin() + last + 1);
    endRemoveRows();
    addPending(-targets);
}

void CopyListModel::rebuildSlots() {
    m_slotById.clear();
    m_top = 0;
    m_checkedFrom = 0;
    for (std::size_t row = 0; row < m_entries.size(); ++row)
        m_slotById.insert(m_entries[row].id, qint64(row));
}

void CopyListModel::markChecked(int row) {
    m_checkedFrom = std::min(m_checkedFrom, row);
}

void CopyListModel::notifySummary() {
    emit summaryChanged(summary());
}

void CopyListModel::addPending(int delta) {
    if (delta == 0)
        return;
    const bool before = m_pending > 0;
    m_pending += delta;
    if ((m_pending > 0) != before)
        emit pendingPresenceChanged(m_pending > 0);
}

} // namespace vxn::gui
