/*
 * Lays out controls from rectangles given for a base size and per-edge anchor shares, and paints
 * the etched line under the menu bar. place records a control and positions it at once for the
 * current size; every resize replays all the records through placed and then emits laidOut, so
 * listeners see the final geometry.
 */
#include "gui/window/clientarea.h"

#include <QPainter>

#include <cmath>

namespace vxn::gui {

namespace {

// An edge's move for `share` of `growth`. Two edges with the same share move alike, so the gap
// between controls that split the growth stays as it was.
int Moved(double share, int growth) {
    // lround rounds halves away from zero: share 0.5 of growth 7 gives 4 for both edges, so the
    // control moves by 4 and keeps its width.
    return int(std::lround(share * growth));
}

} // namespace

ClientArea::ClientArea(const QSize& baseSize, QWidget* parent) : QWidget(parent), m_base(baseSize) {
    setMinimumSize(baseSize);
    resize(baseSize);
}

QRect ClientArea::placed(const QRect& geometry, const Anchors& anchors, const QSize& base,
                         const QSize& size) {
    // Negative growth is clamped to 0, so an area below its base lays out as at the base.
    const int dx = std::max(0, size.width() - base.width());
    const int dy = std::max(0, size.height() - base.height());
    const int left = geometry.left() + Moved(anchors.left, dx);
    const int top = geometry.top() + Moved(anchors.top, dy);
    const int right = geometry.left() + geometry.width() + Moved(anchors.right, dx);
    const int bottom = geometry.top() + geometry.height() + Moved(anchors.bottom, dy);
    // Example: geometry (10, 20, 100, 30), right anchor 1, base width 400, area width 500: dx is
    // 100, right becomes 210 and width 200; the width and height are clamped at 0 if anchors cross
    // the edges.
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

void ClientArea::place(QWidget* control, const QRect& geometry, const Anchors& anchors) {
    m_placements.append({control, geometry, anchors});
    control->setGeometry(placed(geometry, anchors, m_base, size()));
}

void ClientArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The QPointer turns null once a control is destroyed, so a deleted control is skipped rather
    // than touched.
    for (const Placement& p : std::as_const(m_placements))
        if (p.control)
            p.control->setGeometry(placed(p.geometry, p.anchors, m_base, size()));
    emit laidOut();
}

void ClientArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    // A dark line over a light one a pixel below draws the sunken edge.
    painter.drawLine(0, 0, width() - 1, 0);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, 1, width() - 1, 1);
}

} // namespace vxn::gui
