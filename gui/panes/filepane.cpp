/*
 * Lists the plain files of one folder in a multi-select list and keeps that list current. setPath
 * and refresh go through readFolder, which hands ListFiles to a PathProbe worker with a time
 * limit. An answer in time is filled in at once. A late one reaches arrived, which takes it only
 * if m_wanted still names that folder. The watcher's changed signal calls refresh. fill rebuilds
 * every row and restores the selection and current entry by name, since row numbers shift when
 * names come or go.
 */
#include "gui/panes/filepane.h"

#include "gui/panes/folderwatch.h"
#include "gui/panes/pathprobe.h"
#include "gui/panes/widthfitdelegate.h"
#include "gui/window/viewtooltip.h"

#include <QDir>
#include <QFileInfo>
#include <QItemSelection>
#include <QSet>

namespace vxn::gui {

namespace {

// Sorts the rows and merges each run of adjacent or repeated rows into one range, so select is
// called once per run rather than once per row. Rows 5, 1, 2, 2, 3 give the ranges 1–3 and 5; the
// "<=" lets the repeated 2 join its run.
QItemSelection RowsToSelection(const QAbstractItemModel* model, QList<int> rows) {
    std::sort(rows.begin(), rows.end());
    QItemSelection selection;
    int i = 0;
    while (i < rows.size()) {
        int j = i;
        while (j + 1 < rows.size() && rows[j + 1] <= rows[j] + 1)
            ++j;
        selection.select(model->index(rows[i], 0), model->index(rows[j], 0));
        i = j + 1;
    }
    return selection;
}

// Runs on a worker: every call here may block on a mount that does not answer.
QVariant ListFiles(const QString& path, bool showHidden, bool showSystem) {
    const QFileInfo info(path);
    // A folder must be a readable and searchable directory; anything else yields an invalid
    // QVariant, which readFolder turns into "cannot be read".
    if (path.isEmpty() || !info.isDir() || !info.isReadable() || !info.isExecutable())
        return {};
    QDir dir(path);
    QDir::Filters filters = QDir::Files;
    if (showHidden)
        filters |= QDir::Hidden;
    if (showSystem)
        filters |= QDir::System;
    dir.setFilter(filters);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    QStringList entries;
    for (const QFileInfo& entry : dir.entryInfoList()) {
        // QDir::System also lets broken links and folders through; the pane lists files only.
        if (entry.isDir())
            continue;
        // Without the system filter only regular files pass; with it, anything that is not a
        // folder is kept.
        if (!showSystem && !entry.isFile())
            continue;
        entries.append(entry.fileName());
    }
    return entries;
}

} // namespace

FilePane::FilePane(QWidget* parent)
    : QListWidget(parent), m_watch(new FolderWatch(this)), m_probe(new PathProbe(this)) {
    setSelectionMode(QAbstractItemView::MultiSelection);
    setUniformItemSizes(true);
    // A long name loses its middle rather than its end, which tells names apart; the pane grows
    // with the window instead of scrolling sideways.
    setTextElideMode(Qt::ElideMiddle);
    setItemDelegate(new WidthFitDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each settled change on disk re-lists the folder, keeping selection and current entry by
    // name.
    connect(m_watch, &FolderWatch::changed, this, [this] { refresh(); });
    connect(this, &QAbstractItemView::clicked, this, [this] { emit entryClicked(); });
}

std::optional<QStringList> FilePane::readFolder(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    // The flags are copied into the worker's lambda so it never reads the members, which may
    // change while it runs.
    const bool showHidden = m_showHidden, showSystem = m_showSystem;
    // run gives nothing when this path is already being read, or when the answer takes longer than
    // kAnswerMs; in that case the names come later through arrived.
    const auto answer = m_probe->run(
        path, [path, showHidden, showSystem] { return ListFiles(path, showHidden, showSystem); },
        PathProbe::kAnswerMs, [this, path](const QVariant& names) { arrived(path, names); });
    if (!answer || !answer->isValid())
        return std::nullopt;
    return answer->toStringList();
}

void FilePane::arrived(const QString& path, const QVariant& names) {
    if (!names.isValid() || path != m_wanted)
        return; // gone meanwhile, or another folder was asked for since
    // A late answer for the folder already shown acts as a refresh and keeps selection and current
    // entry; otherwise it is a move to a new folder with nothing selected.
    if (path == m_path) {
        QStringList selected;
        for (int row : selectedRows())
            selected.append(list(row));
        fill(names.toStringList(), selected, fileName());
        return;
    }
    fill(names.toStringList(), {}, {});
    m_path = path;
    watch(path);
    emit pathChanged(m_path);
}

bool FilePane::setPath(const QString& path) {
    // Paths are compared in clean absolute form, so "/x/a/../b" and "/x/b" count as the same
    // folder, and asking for the one already shown re-lists it.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (clean == m_path)
        return refresh();
    // Set before reading, so that only an answer for this folder can still land later in arrived.
    m_wanted = clean;
    const std::optional<QStringList> names = readFolder(clean);
    if (!names)
        return false;
    // The pane changes only after a successful read; on failure m_path and the rows stay as they
    // were.
    fill(*names, {}, {});
    m_path = clean;
    watch(clean);
    emit pathChanged(m_path);
    return true;
}

bool FilePane::refresh() {
    // Pointing m_wanted back at the shown folder drops any late answer still due for a folder
    // asked for earlier.
    m_wanted = m_path;
    const std::optional<QStringList> names = readFolder(m_path);
    if (!names)
        return false;
    // Selected names and the current name must be taken before fill clears the rows.
    QStringList selected;
    for (int row : selectedRows())
        selected.append(list(row));
    fill(*names, selected, fileName());
    watch(m_path);
    return true;
}

void FilePane::fill(const QStringList& names, const QStringList& selectedNames, const QString& currentName) {
    // Repaints stay off while the rows are cleared and re-added, so the list is drawn once.
    setUpdatesEnabled(false);
    clear();
    addItems(names);
    // A name that is no longer listed simply loses its selection; a missing current name leaves no
    // current entry.
    if (!selectedNames.isEmpty() || !currentName.isEmpty()) {
        const QSet<QString> wanted(selectedNames.begin(), selectedNames.end());
        QList<int> rows;
        int current = -1;
        for (int i = 0; i < names.size(); ++i) {
            if (wanted.contains(names[i]))
                rows.append(i);
            if (names[i] == currentName)
                current = i;
        }
        setRowsSelected(rows, true);
        if (current >= 0)
            selectionModel()->setCurrentIndex(model()->index(current, 0), QItemSelectionModel::NoUpdate);
    }
    setUpdatesEnabled(true);
}

void FilePane::watch(const QString& path) {
    m_watch->watch(path);
}

QString FilePane::list(int i) const {
    const QListWidgetItem* it = item(i);
    return it ? it->text() : QString();
}

int FilePane::listIndex() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

QString FilePane::fileName() const {
    return list(listIndex());
}

bool FilePane::isSelected(int i) const {
    // Rows out of range report false without asking the selection model.
    return i >= 0 && i < count() && selectionModel()->isRowSelected(i, {});
}

void FilePane::setSelected(int i, bool selected) {
    setRowsSelected({i}, selected);
}

// Ranges from the selection model may overlap, so rows are sorted and duplicates dropped.
QList<int> FilePane::selectedRows() const {
    QList<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Out-of-range rows are dropped; with none left, nothing is sent to the selection model.
void FilePane::setRowsSelected(const QList<int>& rows, bool selected) {
    QList<int> valid;
    for (int row : rows)
        if (row >= 0 && row < count())
            valid.append(row);
    if (valid.isEmpty())
        return;
    selectionModel()->select(RowsToSelection(model(), valid),
                             selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void FilePane::invertSelection() {
    if (count() == 0)
        return;
    // Toggle over one range covering every row inverts each row's state in a single call.
    selectionModel()->select(QItemSelection(model()->index(0, 0), model()->index(count() - 1, 0)),
                             QItemSelectionModel::Toggle);
}

QStringList FilePane::names() const {
    QStringList all;
    all.reserve(count());
    for (int i = 0; i < count(); ++i)
        all.append(item(i)->text());
    return all;
}

void FilePane::setShowHidden(bool on) {
    if (m_showHidden == on)
        return;
    m_showHidden = on;
    refresh();
}

void FilePane::setShowSystem(bool on) {
    if (m_showSystem == on)
        return;
    m_showSystem = on;
    refresh();
}

bool FilePane::viewportEvent(QEvent* event) {
    // The tooltip helper sees each viewport event first; an event it handles does not reach the
    // list view.
    if (ShowViewToolTip(this, event))
        return true;
    return QListWidget::viewportEvent(event);
}

} // namespace vxn::gui
