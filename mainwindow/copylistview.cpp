/*
 * A list view that accepts drops of local files only and hands them on, together with right-clicks
 * and focus changes, as signals rather than acting on them itself. DroppedFiles decides every
 * drag: enter, move and drop each ask it, so a drag is taken exactly when at least one local path
 * would be delivered. Right presses skip the base class, and tooltips are tried through
 * ShowViewToolTip before the base class sees a viewport event.
 */
#include "copylistview.h"

#include "viewtooltip.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

CopyListView::CopyListView(QWidget* parent) : QListView(parent) {
    // Thousands of one-line entries: equal heights keep layout and scrolling cheap.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The right button and the menu keys are handled by the window, not by a context-menu event.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
    viewport()->setAcceptDrops(true);
}

// Keeps only URLs that name a local file with a non-empty path; a null or URL-less mime gives an
// empty list. A drag of a local "/a" and a web address gives ["/a"].
QStringList CopyListView::DroppedFiles(const QMimeData* mime) {
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    return paths;
}

bool CopyListView::viewportEvent(QEvent* event) {
    // An event that ShowViewToolTip handles never reaches the base class.
    if (ShowViewToolTip(this, event))
        return true;
    return QListView::viewportEvent(event);
}

void CopyListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The current entry and the check marks stay as they are.
        emit menuRequested(event->globalPosition().toPoint());
        // Returning before the base class keeps the press from starting a selection or a drag.
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void CopyListView::dragEnterEvent(QDragEnterEvent* event) {
    if (DroppedFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    // The source is told to copy, so it keeps its files.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CopyListView::dragMoveEvent(QDragMoveEvent* event) {
    // Each move is answered again; it matches the enter answer because the mime data is the same.
    if (DroppedFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CopyListView::dropEvent(QDropEvent* event) {
    const QStringList paths = DroppedFiles(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Emitted only after the drop is accepted, with the same filtered paths.
    emit filesDropped(paths);
}

void CopyListView::focusInEvent(QFocusEvent* event) {
    // The base class runs first, so listeners see the view already focused.
    QListView::focusInEvent(event);
    emit focusEntered();
}

void CopyListView::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    emit focusLeft(event->reason());
}
