#pragma once

class QRect;
class QWidget;

namespace vxn::gui {

// Moves a top-level window so that its frame sits in the middle of its screen's free area.
void CentreOnScreen(QWidget* window);

// `frame` moved, and cut to the size of `area` where it is larger, so that it lies wholly inside it.
QRect FitInside(const QRect& frame, const QRect& area);

// Centres a top-level window over `owner` and keeps its frame wholly inside the free area of the
// screen that holds `owner` (the window's own screen without one), making it smaller if it must.
void PlaceOverOwner(QWidget* window, const QWidget* owner);

} // namespace vxn::gui
