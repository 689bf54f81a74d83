#include "gui/dialogs/aboutdialog.h"

#include "gui/dialogs/dialogrunner.h"
#include "gui/window/centreonscreen.h"
#include "platform/shellrun.h"
#include "platform/systeminfo.h"

#include <QDate>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace vxn::gui {

namespace {

const QString kProduct = QStringLiteral("Vexanor");

// The "Serif" family name is paired with the Serif style hint, so the font lookup still falls back
// to a serif face when no font has that name.
QLabel* SerifLabel(const QString& text, int points, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font(QStringLiteral("Serif"), points);
    font.setStyleHint(QFont::Serif);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* BoldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The href and the text are HTML-escaped before they go into the markup, so an ampersand or a
// quote in an address cannot break the anchor.
QLabel* LinkLabel(const QString& href, const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("<a href=\"%1\" style=\"color:#0000ff\">%2</a>")
                                 .arg(href.toHtmlEscaped(), text.toHtmlEscaped()),
                             parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setOpenExternalLinks(false); // opened through the launcher, like every other address
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

// The value is compiled in from a build macro, not read at run time.
QString AboutDialog::webSite() {
    return QStringLiteral(VXN_WEB_SITE);
}

QString AboutDialog::supportEmail() {
    return QStringLiteral(VXN_SUPPORT_EMAIL);
}

AboutDialog::AboutDialog(platform::Launcher& launcher, DialogRunner& dialogs, const QString& versionText,
                         QWidget* parent)
    : QDialog(parent), m_launcher(launcher), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("frmNewAbout"));
    setWindowTitle(tr("About \"%1\"").arg(kProduct));
    setWindowIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    // A fixed dialog border: no minimise or maximise button, no task-bar entry.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frameLines"));
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setLineWidth(2);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setSpacing(2);
    frameLayout->addWidget(SerifLabel(kProduct, 36, "lblmainLogo", frame));
    frameLayout->addWidget(SerifLabel(tr("... is now possible!"), 14, "lblTagline", frame));
    // A space is appended after the version text.
    frameLayout->addWidget(
        SerifLabel(tr("version %1").arg(versionText) + QLatin1Char(' '), 10, "lblversion", frame));

    auto* notice =
        new QLabel(tr("Copyright © %1 the %2 authors").arg(QDate::currentDate().year()).arg(kProduct), this);
    notice->setObjectName(QStringLiteral("lblNotice"));
    notice->setAlignment(Qt::AlignCenter);
    QPalette green = notice->palette();
    green.setColor(QPalette::WindowText, QColor(0, 128, 0));
    notice->setPalette(green);

    m_web = LinkLabel(webSite(), webSite(), "lblWebLink", this);
    // Only the target carries the "mailto:" prefix; the label shows the bare address.
    m_mail = LinkLabel(QStringLiteral("mailto:") + supportEmail(), supportEmail(), "lblMailLink", this);
    // The handlers ignore the link text that linkActivated passes and rebuild the URL from the
    // same accessor that built the label.
    connect(m_web, &QLabel::linkActivated, this, [this] { platform::ShellRun(m_launcher, QUrl(webSite())); });
    connect(m_mail, &QLabel::linkActivated, this,
            [this] { platform::ShellRun(m_launcher, QUrl(QStringLiteral("mailto:") + supportEmail())); });
    auto* contacts = new QGridLayout;
    contacts->addWidget(BoldLabel(tr("Web-site"), this), 0, 0);
    contacts->addWidget(m_web, 0, 1);
    contacts->addWidget(BoldLabel(tr("Support email"), this), 1, 0);
    contacts->addWidget(m_mail, 1, 1);
    // Column 1 takes all the extra width, so the bold captions stay as narrow as their text.
    contacts->setColumnStretch(1, 1);

    m_warning = new QPlainTextEdit(this);
    m_warning->setObjectName(QStringLiteral("txtWarning"));
    m_warning->setAccessibleName(tr("Warning"));
    m_warning->setPlainText(tr("Warning: this computer program is protected by copyright law and\n"
                               "international treaties. Unauthorized reproduction or distribution of\n"
                               "this program, or any portion of it, may result in severe civil and\n"
                               "criminal penalties, and will be prosecuted to the maximum extent\n"
                               "possible under the law."));
    m_warning->setReadOnly(true);
    // Together with read-only mode, this leaves no cursor and no selection in the box.
    m_warning->setTextInteractionFlags(Qt::NoTextInteraction);
    m_warning->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Sized to show the whole warning, so it needs no scroll bars.
    m_warning->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_warning->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QFontMetrics metrics(m_warning->font());
    int widest = 0;
    for (const QString& line : m_warning->toPlainText().split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // For example, a frame width of 1 and a document margin of 4 give 2*(1+4)+4 = 14 pixels of
    // margin on each axis.
    const int margins = 2 * (m_warning->frameWidth() + int(m_warning->document()->documentMargin())) + 4;
    // The height is five line spacings because the warning has five lines. If the text gains a
    // line, this count must change too, or the last line will be cut off with no scroll bar to
    // reach it.
    m_warning->setFixedSize(widest + margins, 5 * metrics.lineSpacing() + margins);
    // The filter is needed so eventFilter() sees the warning's FocusIn events.
    m_warning->installEventFilter(this);

    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_sysInfo = new QPushButton(tr("&System Info..."), this);
    m_sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    // Without this, System Info would become the default button while it has focus, and Enter
    // would no longer mean OK.
    m_sysInfo->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_sysInfo, &QPushButton::clicked, this, &AboutDialog::startSystemInfo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_sysInfo);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(notice);
    layout->addLayout(contacts);
    layout->addWidget(m_warning);
    layout->addLayout(buttons);
    // The dialog is held at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_ok->setFocus();
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    // The warning can be read but never edited or selected: the focus moves straight on to OK.
    if (watched == m_warning && event->type() == QEvent::FocusIn) {
        // Returning true swallows the warning's FocusIn after the focus has been sent on to OK.
        m_ok->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AboutDialog::showEvent(QShowEvent* event) {
    // The base handler runs first, then the dialog is centred, on every show rather than only the
    // first.
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

void AboutDialog::startSystemInfo() {
    // Only a false return from start() brings up the message, which has no icon, uses the product
    // name as its title and is parented to this dialog.
    if (!platform::SystemInfo::start(m_launcher))
        m_dialogs.message(this, QMessageBox::NoIcon, kProduct,
                          tr("System Information Is Unavailable At This Time"));
}

} // namespace vxn::gui
