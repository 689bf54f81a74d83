#include "gui/batch/conflictdialog.h"

#include "gui/window/centreonscreen.h"

#include <QDateTime>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace vxn::gui {

namespace {

// A path line grows the dialog up to this width; a longer path is elided in the middle.
constexpr int kWidestPathLine = 640;

// "path - N bytes" on one line, the path elided in the middle to the label's width so that the
// file name and the size stay visible. The accessible name and tool tip keep the whole path.
class PathLabel : public QLabel {
  public:
    PathLabel(const QString& path, const QString& suffix, QWidget* parent)
        : QLabel(parent), m_path(path), m_suffix(suffix) {
        setTextFormat(Qt::PlainText);
        setWordWrap(false);
        setToolTip(path);
        setAccessibleName(path + suffix);
        setText(path + suffix);
    }

    QSize sizeHint() const override {
        const int whole = fontMetrics().horizontalAdvance(m_path + m_suffix) + margins();
        return {std::min(whole, kWidestPathLine), QLabel::sizeHint().height()};
    }

    QSize minimumSizeHint() const override {
        // Room for the size and a few characters of each end of the path.
        const int least = fontMetrics().horizontalAdvance(m_suffix) + 16 * fontMetrics().averageCharWidth();
        return {least + margins(), QLabel::minimumSizeHint().height()};
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        const int room = contentsRect().width() - fontMetrics().horizontalAdvance(m_suffix);
        setText(fontMetrics().elidedText(m_path, Qt::ElideMiddle, std::max(room, 0)) + m_suffix);
    }

  private:
    int margins() const { return contentsMargins().left() + contentsMargins().right() + 2 * margin(); }

    QString m_path;
    QString m_suffix;
};

QString SizeSuffix(std::int64_t size) {
    return size < 0 ? ConflictDialog::tr(" - size unknown") : ConflictDialog::tr(" - %1 bytes").arg(size);
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setAccessibleName(text);
    return label;
}

QLabel* NewPathLabel(QWidget* parent, const char* name, const std::string& path, std::int64_t size) {
    auto* label = new PathLabel(QString::fromStdString(path), SizeSuffix(size), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

QString ConflictDialog::readableSize(std::int64_t bytes) {
    if (bytes < 0)
        return tr("size unknown");
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString ConflictDialog::modifiedText(std::int64_t secondsSinceEpoch) {
    if (secondsSinceEpoch < 0)
        return tr("date unknown");
    return tr("modified %1")
        .arg(QLocale().toString(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch), QLocale::ShortFormat));
}

ConflictDialog::ConflictDialog(const vxn::ConflictQuestion& question, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmEx"));
    setWindowTitle(tr("File with such name found on target folder"));
    setAccessibleName(windowTitle());
    setModal(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 10);
    column->setSpacing(2);

    QLabel* heading = NewLabel(this, "Label1", tr("File coincidence detected!"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    column->addSpacing(4);

    column->addWidget(NewPathLabel(this, "Label2", question.sourcePath, question.sourceSize));
    column->addWidget(NewLabel(
        this, "Label5",
        tr("Source: %1, %2").arg(readableSize(question.sourceSize), modifiedText(question.sourceModified))));
    column->addSpacing(6);
    column->addWidget(NewPathLabel(this, "Label3", question.partialPath, question.partialSize));
    const QString kind = question.partialIsUnfinished ? tr("unfinished copy") : tr("complete file");
    column->addWidget(
        NewLabel(this, "Label6",
                 tr("Existing: %1, %2, %3")
                     .arg(kind, readableSize(question.partialSize), modifiedText(question.partialModified))));

    const bool refused = !question.resumeRefusal.empty();
    if (refused) {
        column->addSpacing(6);
        QLabel* why = NewLabel(this, "Label4", QString::fromStdString(question.resumeRefusal));
        why->setWordWrap(true);
        why->setToolTip(why->text());
        column->addWidget(why);
    }
    column->addSpacing(10);

    using D = vxn::ConflictDecision;
    using A = vxn::ApplyToAllChoice;
    auto* buttons = new QGridLayout;
    buttons->setHorizontalSpacing(12);
    buttons->setVerticalSpacing(6);
    buttons->addWidget(addButton("Command1", tr("Rewrite"), D::Rewrite, A::None), 0, 0);
    QPushButton* resume = addButton("Command2", tr("Resume"), D::Resume, A::None);
    buttons->addWidget(resume, 0, 1);
    QPushButton* skip = addButton("Command3", tr("Skip"), D::Skip, A::None);
    buttons->addWidget(skip, 0, 2);
    buttons->addWidget(addButton("Command6", tr("Rewrite all"), D::Rewrite, A::RewriteAll), 1, 0);
    QPushButton* resumeAll = addButton("Command5", tr("Resume all"), D::Resume, A::ResumeAll);
    buttons->addWidget(resumeAll, 1, 1);
    buttons->addWidget(addButton("Command4", tr("Skip all"), D::Skip, A::SkipAll), 1, 2);
    column->addLayout(buttons);

    if (refused) {
        // The existing file is not the start of this source: appending to it would make a wrong copy.
        resume->setEnabled(false);
        resumeAll->setEnabled(false);
    }
    // Enter and the first key pressed land on the answer that changes nothing on disk.
    skip->setDefault(true);
    skip->setFocus();

    fitOnScreen();
    CentreOnScreen(this);
}

QPushButton* ConflictDialog::addButton(const char* name, const QString& caption,
                                       vxn::ConflictDecision decision, vxn::ApplyToAllChoice all) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(caption);
    button->setMinimumSize(124, 26);
    // Only Skip answers Enter: a key pressed by habit on another button must not rewrite a file.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, decision, all] {
        m_answer.decision = decision;
        m_answer.applyToAll = all;
        accept();
    });
    return button;
}

void ConflictDialog::fitOnScreen() {
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        adjustSize();
        return;
    }
    // Room for the frame, which is not known before the dialog is shown. Not adjustSize(): it stops
    // a window at two thirds of the screen, which on a small or scaled screen elides more than needed.
    const QSize room = screen->availableGeometry().size() - QSize(16, 48);
    setMaximumSize(room.expandedTo(minimumSizeHint()));
    resize(sizeHint().expandedTo(minimumSizeHint()).boundedTo(maximumSize()));
}

void ConflictDialog::keyPressEvent(QKeyEvent* event) {
    // The dialog has no cancel button: Escape does nothing (the close box skips).
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vxn::gui
