/*
 * Shows a view's own tooltip for each tool-tip event over it, or hides any tip when the view has
 * none.
 */
#include "gui/window/viewtooltip.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

namespace vxn::gui {

bool ShowViewToolTip(QAbstractItemView* view, QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    if (view->toolTip().isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), view->toolTip(), view);
    // The event counts as handled in both cases, so the items' own tips never show.
    return true;
}

} // namespace vxn::gui
