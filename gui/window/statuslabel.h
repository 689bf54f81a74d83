#pragma once

#include <QLabel>

class QPushButton;

namespace vxn::gui {

// The status line: a label that keeps its whole text (text() and the accessible description say it
// all) but shows a text too long for its width with the middle left out, so that the file name at
// the start and the batch's percentage and time left at the end both stay in sight. The whole text
// is its tooltip then.
class StatusLabel : public QLabel {
    Q_OBJECT

  public:
    explicit StatusLabel(QWidget* parent = nullptr);

    // What the line shows at its present width.
    QString shownText() const;

    // A command the line offers at its right end ("Retry failed (3)"); the text gives way to it.
    // An empty caption takes it away.
    void offer(const QString& caption);
    QPushButton* offerButton() const { return m_offer; }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void placeOffer();

    QPushButton* m_offer;
};

} // namespace vxn::gui
