#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace vxn::gui {

// The report window: a snapshot of the batch's report, taken when the window opens; the caption
// tells when. The text box always fills the window; the "Open Log" button sits in a strip kept free
// at the foot of the text box and asks for the report log (every batch's report, kept on disk) to be
// opened with the desktop's viewer.
class ReportWindow : public QWidget {
    Q_OBJECT

  public:
    // `logPath` is the report log's file; empty when there is none.
    ReportWindow(const QString& text, const QIcon& icon, const QString& logPath, QWidget* parent = nullptr);
    QPlainTextEdit* textBox() const { return m_text; }
    QPushButton* logButton() const { return m_log; }
    QString logPath() const { return m_logPath; }

    // "Open Log" works only while the log file exists: a first batch makes it.
    void refreshLogButton();
    // "Retry failed (N)" beside it after a batch in which N files failed; 0 takes it away.
    void offerRetry(int failed);
    QPushButton* retryButton() const { return m_retry; }

  signals:
    // "Open Log" was pressed: the log file at `path` should be shown.
    void openLogRequested(const QString& path);
    // "Retry failed (N)" was pressed.
    void retryFailedRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The window opens over the main window, wholly on the screen that holds it.
    void showEvent(QShowEvent* event) override;

  private:
    void placeLogButton();

    QPlainTextEdit* m_text;
    QPushButton* m_log;
    QPushButton* m_retry;
    QString m_logPath;
    bool m_placed = false;
};

} // namespace vxn::gui
