/*
 * Draws the status line itself, so a text too long for the line is shortened in the middle while
 * text() keeps the whole string; the whole string becomes the tooltip only when it was shortened.
 * The offer button sits inside the label's right edge. placeOffer reserves the button's width as a
 * right contents margin, so contentsRect, the elision width and the painted area all shrink
 * together. offer() and every resize call placeOffer.
 */
#include "gui/window/statuslabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolTip>

namespace vxn::gui {

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent), m_offer(new QPushButton(this)) {
    m_offer->setObjectName(QStringLiteral("cmdOffer"));
    m_offer->setFlat(true);
    m_offer->setCursor(Qt::PointingHandCursor);
    m_offer->setFocusPolicy(Qt::NoFocus); // the report window offers the same from the keyboard
    m_offer->hide();
}

void StatusLabel::offer(const QString& caption) {
    m_offer->setText(caption);
    m_offer->setAccessibleName(caption);
    m_offer->setVisible(!caption.isEmpty());
    placeOffer();
}

void StatusLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    placeOffer();
}

void StatusLabel::placeOffer() {
    const int frame = frameWidth();
    // The width is the caption's advance plus 12 pixels of padding; a hidden button gives 0, which
    // removes the margin again.
    const int width =
        m_offer->isHidden() ? 0 : m_offer->fontMetrics().horizontalAdvance(m_offer->text()) + 12;
    setContentsMargins(0, 0, width, 0);
    // Flush against the right frame edge; the height is clamped at zero for a label shorter than
    // its two frame widths.
    m_offer->setGeometry(this->width() - frame - width, frame, width, std::max(0, height() - 2 * frame));
    update();
}

QString StatusLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width() - 2 * margin());
}

bool StatusLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const QString shown = shownText();
        // Only a shortened text gets the whole-text tip; otherwise QLabel handles the event with
        // its own tooltip.
        if (shown != text()) {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
            return true;
        }
    }
    return QLabel::event(event);
}

void StatusLabel::paintEvent(QPaintEvent* event) {
    // QFrame is called instead of QLabel so that the full text is not drawn underneath the
    // shortened one.
    QFrame::paintEvent(event); // the box
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}

} // namespace vxn::gui
