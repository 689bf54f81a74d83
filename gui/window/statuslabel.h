#pragma once

#include <QLabel>

namespace vxn::gui {

// The status line: a label that keeps its whole text (text() and the accessible description say it
// all) but shows a text too long for its width with the middle left out, so that the file name at
// the start and the batch's percentage and time left at the end both stay in sight. The whole text
// is its tooltip then.
class StatusLabel : public QLabel {
    Q_OBJECT

  public:
    using QLabel::QLabel;

    // What the line shows at its present width.
    QString shownText() const;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vxn::gui
