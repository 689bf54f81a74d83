#pragma once

class QAbstractItemView;
class QEvent;

namespace vxn::gui {

// Item views show only their items' tips; the panes and the copy list carry one tip for the whole
// list (a file name, the list summary). Call from viewportEvent: returns true when it handled a
// tool-tip event by showing the view's own tip.
bool ShowViewToolTip(QAbstractItemView* view, QEvent* event);

} // namespace vxn::gui
