/*
 * Shows a folder's chain of ancestors and its subfolders in a single-select list, each row storing
 * its full path under kPathRole. setPath and refresh read subfolders through a PathProbe worker
 * with a time limit. fill rebuilds the rows: the chain from the root down, then the subfolders one
 * level deeper. A late answer reaches arrived and is taken only while m_wanted still names that
 * folder. A double click opens the highlighted row through setPath, and the watcher's changed
 * signal re-lists.
 */
#include "gui/panes/folderpane.h"

#include "gui/panes/folderwatch.h"
#include "gui/panes/pathprobe.h"
#include "gui/panes/widthfitdelegate.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyle>

namespace vxn::gui {

namespace {

// Rows show indented names, so the full path is kept in this role and read back by list.
constexpr int kPathRole = Qt::UserRole;

// Two spaces per level: depth 2 gives four spaces.
QString Indent(int depth) {
    return QString(depth * 2, QLatin1Char(' '));
}

// Runs on a worker: every call here may block on a mount that does not answer.
QVariant ListSubfolders(const QString& path, bool showHidden) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir() || !info.isReadable() || !info.isExecutable())
        return {};
    QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot;
    if (showHidden)
        filters |= QDir::Hidden;
    return QDir(path).entryList(filters, QDir::Name | QDir::IgnoreCase);
}

} // namespace

FolderPane::FolderPane(QWidget* parent)
    : QListWidget(parent), m_watch(new FolderWatch(this)), m_probe(new PathProbe(this)) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // A long name loses its middle rather than its end, which tells names apart; the pane grows
    // with the window instead of scrolling sideways.
    setTextElideMode(Qt::ElideMiddle);
    setItemDelegate(new WidthFitDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_watch, &FolderWatch::changed, this, [this] { refresh(); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { openHighlighted(); });
}

std::optional<QStringList> FolderPane::readSubfolders(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    // Copied into the worker's lambda so it never reads the member, which may change while it
    // runs.
    const bool showHidden = m_showHidden;
    const auto answer = m_probe->run(
        path, [path, showHidden] { return ListSubfolders(path, showHidden); }, PathProbe::kAnswerMs,
        [this, path](const QVariant& names) { arrived(path, names); });
    if (!answer || !answer->isValid())
        return std::nullopt;
    return answer->toStringList();
}

void FolderPane::arrived(const QString& path, const QVariant& names) {
    if (!names.isValid() || path != m_wanted)
        return; // gone meanwhile, or the user has asked for another folder since
    if (path == m_path) {
        // A late answer for the folder shown keeps the highlight on the same path.
        fill(m_path, names.toStringList(), list(listIndex()));
        return;
    }
    // A late move highlights the new current folder itself, and listedLate follows pathChanged.
    fill(path, names.toStringList(), path);
    m_path = path;
    m_watch->watch(path);
    emit pathChanged(m_path);
    emit listedLate(m_path);
}

bool FolderPane::setPath(const QString& path) {
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (clean == m_path)
        return refresh();
    // Set before reading, so only an answer for this folder can still land later in arrived.
    m_wanted = clean;
    const std::optional<QStringList> subfolders = readSubfolders(clean);
    if (!subfolders)
        return false;
    fill(clean, *subfolders, clean);
    m_path = clean;
    m_watch->watch(clean);
    emit pathChanged(m_path);
    return true;
}

bool FolderPane::refresh() {
    m_wanted = m_path;
    const std::optional<QStringList> subfolders = readSubfolders(m_path);
    if (!subfolders)
        return false;
    fill(m_path, *subfolders, list(listIndex()));
    // The watch is set only when none is held. While the pane is hidden, watching() stays true for
    // a known path, so nothing is added then.
    if (!m_watch->watching())
        m_watch->watch(m_path);
    return true;
}

void FolderPane::fill(const QString& path, const QStringList& subfolders, const QString& highlighted) {
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);

    // "/a/b" gives the ancestors "/", "/a" and the folder "/a/b".
    QStringList chain;
    // The path here is absolute, since setPath cleans it, so taking the parent step by step ends
    // at a root, where the loop stops.
    for (QString p = path;; p = QFileInfo(p).path()) {
        chain.prepend(p);
        if (QDir(p).isRoot())
            break;
    }

    setUpdatesEnabled(false);
    clear();
    int depth = 0;
    int highlightRow = -1;
    for (const QString& p : chain) {
        // The root shows its own path, as "/", and every other row only its last name.
        const QString name = QDir(p).isRoot() ? p : QFileInfo(p).fileName();
        auto* item = new QListWidgetItem(open, Indent(depth) + name, this);
        item->setData(kPathRole, p);
        if (p == highlighted)
            highlightRow = row(item);
        ++depth;
    }
    // A root already ends in "/", so no second slash is added: "/" with "usr" gives "/usr", not
    // "//usr".
    const QString base = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    for (const QString& name : subfolders) {
        auto* item = new QListWidgetItem(closed, Indent(depth) + name, this);
        item->setData(kPathRole, base + name);
        if (base + name == highlighted)
            highlightRow = row(item);
    }
    if (highlightRow < 0)
        highlightRow = int(chain.size()) - 1; // the highlighted folder went away: back to the current one
    setCurrentRow(highlightRow);
    setUpdatesEnabled(true);
}

QString FolderPane::list(int i) const {
    const QListWidgetItem* it = item(i);
    return it ? it->data(kPathRole).toString() : QString();
}

int FolderPane::listIndex() const {
    return currentRow();
}

void FolderPane::openHighlighted() {
    const QString target = list(listIndex());
    // The current folder is skipped because opening it would only list it again.
    if (target.isEmpty() || target == m_path)
        return;
    setPath(target);
}

QString FolderPane::highlightedSubfolder() const {
    const QString highlighted = list(listIndex());
    const QString base = m_path.endsWith(QLatin1Char('/')) ? m_path : m_path + QLatin1Char('/');
    // Only rows below the current folder start with its path plus "/": with m_path "/a", "/a/b"
    // qualifies while "/a" and "/" do not. The length test rules out the row "/" itself when the
    // current folder is the root.
    return highlighted.startsWith(base) && highlighted.size() > base.size() ? highlighted : QString();
}

void FolderPane::setShowHidden(bool on) {
    if (m_showHidden == on)
        return;
    m_showHidden = on;
    refresh();
}

} // namespace vxn::gui
