#include "gui/copylist/copylistview.h"

#include "gui/window/viewtooltip.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>
#include <QUrl>

namespace vxn::gui {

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

QStringList CopyListView::droppedFiles(const QMimeData* mime) {
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    return paths;
}

QByteArrayList CopyListView::droppedSources(const QMimeData* mime) {
    QByteArrayList sources;
    if (!mime || !mime->hasUrls())
        return sources;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile() || url.toLocalFile().isEmpty())
            continue;
        // QUrl keeps escapes that do not decode to UTF-8 as they came, so the encoded path still
        // holds the original bytes.
        sources.append(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    }
    return sources;
}

bool CopyListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip && model()) {
        // An entry whose copy continues somewhere has a tip of its own; it is asked for (and its
        // sizes read) only for the entry under the pointer.
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString tip = index.isValid() ? model()->data(index, Qt::ToolTipRole).toString() : QString();
        if (!tip.isEmpty()) {
            QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
            return true;
        }
    }
    if (ShowViewToolTip(this, event))
        return true;
    return QListView::viewportEvent(event);
}

void CopyListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The current entry and the check marks stay as they are.
        emit menuRequested(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void CopyListView::dragEnterEvent(QDragEnterEvent* event) {
    if (droppedFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CopyListView::dragMoveEvent(QDragMoveEvent* event) {
    if (droppedFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CopyListView::dropEvent(QDropEvent* event) {
    const QByteArrayList sources = droppedSources(event->mimeData());
    if (sources.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit filesDropped(sources);
}

void CopyListView::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    emit focusEntered();
}

void CopyListView::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    emit focusLeft(event->reason());
}

} // namespace vxn::gui
