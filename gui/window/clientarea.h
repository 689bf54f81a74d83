#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace vxn::gui {

// The main window's client area: a surface on which the controls sit at the positions they were
// given for its base size, with a sunken line (grey over white) along its top edge under the menu
// bar. The base size is also its smallest size. When the area grows, each control's edges follow
// the area's edges as its anchors say, so at the base size every control is exactly where it was put.
class ClientArea : public QWidget {
    Q_OBJECT

  public:
    // How far each edge of a control moves as the area grows: 0 stays with the left (top) edge, 1
    // moves with the right (bottom) edge; a value between takes that share of the growth, so two
    // controls side by side can split it.
    struct Anchors {
        double left = 0;
        double top = 0;
        double right = 0;
        double bottom = 0;
    };

    explicit ClientArea(const QSize& baseSize, QWidget* parent = nullptr);

    QSize baseSize() const { return m_base; }
    QSize sizeHint() const override { return m_base; }
    QSize minimumSizeHint() const override { return m_base; }

    // Puts `control` (a child of this area) at `geometry`, given for the base size, and keeps it
    // anchored from now on.
    void place(QWidget* control, const QRect& geometry, const Anchors& anchors);
    // The rectangle of a control given `geometry` at `base` once the area is `size`. A size below
    // the base counts as the base.
    static QRect placed(const QRect& geometry, const Anchors& anchors, const QSize& base, const QSize& size);

  signals:
    // The controls were moved to the area's new size.
    void laidOut();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct Placement {
        QPointer<QWidget> control;
        QRect geometry;
        Anchors anchors;
    };

    QSize m_base;
    QList<Placement> m_placements;
};

} // namespace vxn::gui
