#pragma once

#include <QStyledItemDelegate>

namespace vxn::gui {

// Rows that ask for no width of their own: a list in list mode then makes every row as wide as
// the list, never scrolls sideways, and a name too long for its row is cut as the view's text
// elide mode says instead of running out of sight.
class WidthFitDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {1, QStyledItemDelegate::sizeHint(option, index).height()};
    }
};

} // namespace vxn::gui
