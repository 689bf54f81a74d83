#include "gui/window/clientarea.h"

#include <QPainter>

namespace vxn::gui {

ClientArea::ClientArea(const QSize& size, QWidget* parent) : QWidget(parent) {
    setFixedSize(size);
}

void ClientArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, 1, width() - 1, 1);
}

} // namespace vxn::gui
