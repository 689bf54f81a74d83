/*
 * Places top-level windows using their frame geometry and the available area of a screen.
 * CentreOnScreen only moves the frame to the middle of the window's own screen. PlaceOverOwner
 * centres the frame over an owner, or over the screen when there is none, then uses FitInside to
 * keep it on that screen, shrinking the client area by the frame margins when the frame had to be
 * cut.
 */
#include "gui/window/centreonscreen.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace vxn::gui {

void CentreOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    // A window with no screen is left where it is.
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

QRect FitInside(const QRect& frame, const QRect& area) {
    QRect fitted(frame.topLeft(), frame.size().boundedTo(area.size()));
    // The size was first capped to the area's size, so the upper bound is never below the lower
    // one; e.g. area left 0, width 1920, frame left 1500, width 800: clamp(1500, 0, 1120) gives
    // 1120.
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.left() + area.width() - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.top() + area.height() - fitted.height()));
    return fitted;
}

void PlaceOverOwner(QWidget* window, const QWidget* owner) {
    const QScreen* screen = owner ? owner->screen() : window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Before the window is first shown its frame is not known yet: it counts as none.
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    // The margins are the gaps between frame and client rectangles; before first show both
    // rectangles are equal and all four margins are 0.
    const QMargins frameMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                outer.right() - inner.right(), outer.bottom() - inner.bottom());
    QRect frame = outer;
    frame.moveCenter(owner ? owner->frameGeometry().center() : area.center());
    frame = FitInside(frame, area);
    const QRect client = frame.marginsRemoved(frameMargins);
    // Resizes only when the cut frame changed the client size, so a window that fits keeps its
    // size untouched.
    if (client.size() != window->size())
        window->resize(client.size());
    window->move(frame.topLeft());
}

} // namespace vxn::gui
