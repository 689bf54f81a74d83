#include "gui/window/centreonscreen.h"

#include <QScreen>
#include <QWidget>

namespace vxn::gui {

void CentreOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace vxn::gui
