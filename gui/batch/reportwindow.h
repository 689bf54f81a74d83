#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace vxn::gui {

// The report window: a snapshot of the batch's report, taken when the window opens; the caption
// tells when. The text box always fills the window.
class ReportWindow : public QWidget {
    Q_OBJECT

  public:
    ReportWindow(const QString& text, const QIcon& icon, QWidget* parent = nullptr);
    QPlainTextEdit* textBox() const { return m_text; }

  private:
    QPlainTextEdit* m_text;
};

} // namespace vxn::gui
