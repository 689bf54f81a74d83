#pragma once

#include <QWidget>

namespace vxn::gui {

// The main window's client area: a fixed-size surface on which the controls sit at fixed
// positions, with a sunken line (grey over white) along its top edge under the menu bar.
class ClientArea : public QWidget {
    Q_OBJECT

  public:
    explicit ClientArea(const QSize& size, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vxn::gui
