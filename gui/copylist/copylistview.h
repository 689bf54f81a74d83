#pragma once

#include <QByteArrayList>
#include <QListView>
#include <QStringList>

class QFontMetrics;
class QMimeData;

namespace vxn::gui {

// The copy list on screen (List1): check boxes, files dropped from a file manager, the right
// button for the list's menu and the summary as the hover tip (an entry with a tip of its own, a copy
// that continues into its target, shows that one instead). The window does the work; this view
// reports what the user did.
//
// A path too long for the row loses the middle of its text, so the file name at its end stays in
// sight; hovering such a row shows the whole path above the list's summary (a row with a tip of its
// own keeps that tip).
class CopyListView : public QListView {
    Q_OBJECT

  public:
    explicit CopyListView(QWidget* parent = nullptr);

    // The local file paths carried by a drop (text/uri-list), empty when it carries none.
    static QStringList droppedFiles(const QMimeData* mime);
    // The same paths as the bytes the file manager sent: a URL's percent-encoded path decoded byte by
    // byte, so a name that is not valid UTF-8 keeps its bytes.
    static QByteArrayList droppedSources(const QMimeData* mime);

    // A row's text fitted into `width` pixels: `path` followed by `suffix` (what the row adds after
    // the path, such as a pending copy's target folder). The path loses its middle first, its folders
    // before its file name; the suffix is cut in its middle as well when it alone would take more
    // than a third of the room.
    static QString fitRowText(const QFontMetrics& metrics, const QString& path, const QString& suffix,
                              int width);
    // The text that row `row` shows now, fitted to its width.
    QString shownText(int row) const;

  signals:
    void filesDropped(const QByteArrayList& sources);
    void menuRequested(const QPoint& globalPos);
    void focusEntered();
    void focusLeft(Qt::FocusReason reason);

  protected:
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace vxn::gui
