#pragma once

class QWidget;

namespace vxn::gui {

// Moves a top-level window so that its frame sits in the middle of its screen's free area.
void CentreOnScreen(QWidget* window);

} // namespace vxn::gui
