#include "gui/batch/reportwindow.h"

#include "engine/copy/copyreport.h"
#include "gui/window/centreonscreen.h"

#include <QEvent>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vxn::gui {

namespace {

// The text box with room for a row of buttons below its text, inside its own frame: the text box
// still fills the window, and no line of the report hides behind a button.
class ReportText : public QPlainTextEdit {
  public:
    using QPlainTextEdit::QPlainTextEdit;
    using QPlainTextEdit::setViewportMargins;
};

constexpr int kButtonGap = 4;

} // namespace

ReportWindow::ReportWindow(const QString& text, const QIcon& icon, const QString& logPath, QWidget* parent)
    : QWidget(parent, Qt::Window), m_logPath(logPath) {
    setObjectName(QStringLiteral("frmRep"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(icon);
    setWindowTitle(
        tr("Report. Opened at %1").arg(QString::fromStdString(vxn::FormatClock(vxn::LocalTimeNow()))));
    setAccessibleName(tr("Report"));

    auto* box = new ReportText(this);
    m_text = box;
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setAccessibleName(tr("Report text"));
    m_text->setReadOnly(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The report's lines end in CR LF; the text box wants plain line breaks.
    QString shown = text;
    shown.remove(QLatin1Char('\r'));
    m_text->setPlainText(shown);

    m_log = new QPushButton(tr("Open &Log"), m_text);
    m_log->setObjectName(QStringLiteral("cmdLog"));
    m_log->setAccessibleName(tr("Open Log"));
    m_log->setAutoDefault(false);
    m_log->setToolTip(logPath);
    m_log->resize(m_log->sizeHint());
    box->setViewportMargins(0, 0, 0, m_log->height() + 2 * kButtonGap);
    connect(m_log, &QPushButton::clicked, this, [this] {
        refreshLogButton();
        if (m_log->isEnabled())
            emit openLogRequested(m_logPath);
    });
    refreshLogButton();
    m_retry = new QPushButton(m_text);
    m_retry->setObjectName(QStringLiteral("cmdRetryFailed"));
    m_retry->setAutoDefault(false);
    m_retry->hide();
    connect(m_retry, &QPushButton::clicked, this, &ReportWindow::retryFailedRequested);
    m_text->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    resize(520, 360);
    PlaceOverOwner(this, parent);
}

void ReportWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    // Placed again now that the frame around it may be known: all of it must be on the screen.
    PlaceOverOwner(this, parentWidget());
}

void ReportWindow::refreshLogButton() {
    m_log->setEnabled(!m_logPath.isEmpty() && QFileInfo(m_logPath).isFile());
}

void ReportWindow::offerRetry(int failed) {
    m_retry->setText(tr("&Retry failed (%1)").arg(failed));
    m_retry->setAccessibleName(tr("Retry failed (%1)").arg(failed));
    m_retry->resize(m_retry->sizeHint());
    m_retry->setVisible(failed > 0);
    placeLogButton();
}

void ReportWindow::placeLogButton() {
    // Bottom right, left of the scroll bar that runs down the text box's whole height.
    const QRect inside = m_text->contentsRect();
    const int scrollBar = m_text->verticalScrollBar()->isVisibleTo(m_text)
                              ? m_text->verticalScrollBar()->sizeHint().width()
                              : 0;
    m_log->move(inside.right() - scrollBar - kButtonGap - m_log->width() + 1,
                inside.bottom() - kButtonGap - m_log->height() + 1);
    m_retry->move(m_log->x() - kButtonGap - m_retry->width(), m_log->y());
}

bool ReportWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_text && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeLogButton();
    return QWidget::eventFilter(watched, event);
}

} // namespace vxn::gui
