#include "gui/copylist/copylistview.h"

#include "gui/panes/widthfitdelegate.h"
#include "gui/window/viewtooltip.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <QUrl>

namespace vxn::gui {

namespace {

// Paints each row with its path fitted into the row (see CopyListView::fitRowText); every row is
// as wide as the list.
class FittedRowDelegate : public WidthFitDelegate {
  public:
    using WidthFitDelegate::WidthFitDelegate;

    // A row is as high as its text: the pending mark is drawn inside that height, never widens it.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
        opt.icon = QIcon();
        const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        return {1, style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), opt.widget).height()};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        fit(&opt, index);
        const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    }

    // Fills `option` for the row at `index` with its text fitted to the option's rectangle.
    void fit(QStyleOptionViewItem* option, const QModelIndex& index) const {
        initStyleOption(option, index);
        const QStyle* style = option->widget ? option->widget->style() : QApplication::style();
        // The style draws the text inside the text rectangle, short of a margin on each side.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option->widget) + 1;
        const int room =
            style->subElementRect(QStyle::SE_ItemViewItemText, option, option->widget).width() - 2 * margin;
        const QString path = index.data(Qt::EditRole).toString();
        const bool hasPath = !path.isEmpty() && option->text.startsWith(path);
        const QString suffix = hasPath ? option->text.mid(path.size()) : QString();
        option->text =
            CopyListView::fitRowText(option->fontMetrics, hasPath ? path : option->text, suffix, room);
        // Should the measure above be a pixel off, the style still cuts in the middle.
        option->textElideMode = Qt::ElideMiddle;
    }
};

} // namespace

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
    setTextElideMode(Qt::ElideMiddle);
    setItemDelegate(new FittedRowDelegate(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

namespace {

// `path` in at most `width` pixels, cut in its middle. Where an even cut would bite into the file
// name, the folders give up the room instead, as long as the name itself fits.
QString FitPath(const QFontMetrics& metrics, const QString& path, int width) {
    const QString even = metrics.elidedText(path, Qt::ElideMiddle, width);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return even;
    const QString tail = path.mid(slash);
    if (even.endsWith(tail))
        return even;
    const int folderRoom = width - metrics.horizontalAdvance(tail);
    const QString folder = metrics.elidedText(path.left(slash), Qt::ElideRight, folderRoom);
    // Too narrow for even one letter of the folder before the name: the even cut is the best there is.
    if (folderRoom <= 0 || folder.size() < 2)
        return even;
    return folder + tail;
}

} // namespace

QString CopyListView::fitRowText(const QFontMetrics& metrics, const QString& path, const QString& suffix,
                                 int width) {
    const QString whole = path + suffix;
    if (metrics.horizontalAdvance(whole) <= width)
        return whole;
    if (suffix.isEmpty())
        return FitPath(metrics, path, std::max(width, 0));
    const int pathWidth = metrics.horizontalAdvance(path);
    const int suffixRoom = std::max(width / 3, width - pathWidth);
    const QString shortSuffix = metrics.elidedText(suffix, Qt::ElideMiddle, std::max(suffixRoom, 0));
    const int pathRoom = std::max(0, width - metrics.horizontalAdvance(shortSuffix));
    return FitPath(metrics, path, pathRoom) + shortSuffix;
}

QString CopyListView::shownText(int row) const {
    if (!model() || row < 0 || row >= model()->rowCount())
        return {};
    const QModelIndex index = model()->index(row, 0);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    static_cast<const FittedRowDelegate*>(itemDelegate())->fit(&option, index);
    return option.text;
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
        QString tip = index.isValid() ? model()->data(index, Qt::ToolTipRole).toString() : QString();
        // A row cut short that has no tip of its own shows its whole path above the list's tip.
        if (tip.isEmpty() && index.isValid() &&
            shownText(index.row()) != model()->data(index, Qt::DisplayRole).toString()) {
            tip = model()->data(index, Qt::EditRole).toString();
            if (!toolTip().isEmpty())
                tip += QLatin1Char('\n') + toolTip();
        }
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
