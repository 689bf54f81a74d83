#include "gui/batch/reportwindow.h"

#include "engine/copy/copyreport.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace vxn::gui {

ReportWindow::ReportWindow(const QString& text, const QIcon& icon, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmRep"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(icon);
    setWindowTitle(QStringLiteral("Report. Opened at ") +
                   QString::fromStdString(vxn::FormatClock(vxn::LocalTimeNow())));
    setAccessibleName(QStringLiteral("Report"));

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setAccessibleName(QStringLiteral("Report text"));
    m_text->setReadOnly(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The report's lines end in CR LF; the text box wants plain line breaks.
    QString shown = text;
    shown.remove(QLatin1Char('\r'));
    m_text->setPlainText(shown);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    resize(520, 360);
}

} // namespace vxn::gui
