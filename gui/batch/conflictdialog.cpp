#include "gui/batch/conflictdialog.h"

#include "gui/window/centreonscreen.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace vxn::gui {

namespace {

QString SizeLine(const std::string& path, std::int64_t size) {
    return QString::fromStdString(path) + QStringLiteral(" - ") + QString::number(size) +
           QStringLiteral(" bytes");
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, const QRect& place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAccessibleName(text);
    label->setGeometry(place);
    return label;
}

} // namespace

ConflictDialog::ConflictDialog(const vxn::ConflictQuestion& question, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmEx"));
    setWindowTitle(QStringLiteral("File with such name found on target folder"));
    setAccessibleName(windowTitle());
    setModal(true);
    const bool refused = !question.resumeRefusal.empty();
    // A refusal gets its own lines above the buttons; the buttons move down to make room.
    const int shift = refused ? 40 : 0;
    setFixedSize(420, 176 + shift);

    QLabel* heading =
        NewLabel(this, "Label1", QStringLiteral("File coincidence detected!"), {12, 8, 396, 20});
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    // Two lines each: a long path wraps anywhere rather than pushing the size out of sight.
    for (const auto& [name, text, y] :
         {std::tuple{"Label2", SizeLine(question.sourcePath, question.sourceSize), 32},
          std::tuple{"Label3", SizeLine(question.partialPath, question.partialSize), 68}}) {
        QLabel* label = NewLabel(this, name, text, {12, y, 396, 34});
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setToolTip(text);
    }

    if (refused) {
        QLabel* why =
            NewLabel(this, "Label4", QString::fromStdString(question.resumeRefusal), {12, 104, 396, 36});
        why->setWordWrap(true);
        why->setTextFormat(Qt::PlainText);
        why->setToolTip(why->text());
    }

    using D = vxn::ConflictDecision;
    using A = vxn::ApplyToAllChoice;
    const int row1 = 108 + shift;
    const int row2 = 140 + shift;
    addButton("Command1", QStringLiteral("Rewrite"), D::Rewrite, A::None, 12, row1);
    QPushButton* resume = addButton("Command2", QStringLiteral("Resume"), D::Resume, A::None, 148, row1);
    QPushButton* skip = addButton("Command3", QStringLiteral("Skip"), D::Skip, A::None, 284, row1);
    addButton("Command6", QStringLiteral("Rewrite all"), D::Rewrite, A::RewriteAll, 12, row2);
    QPushButton* resumeAll =
        addButton("Command5", QStringLiteral("Resume all"), D::Resume, A::ResumeAll, 148, row2);
    addButton("Command4", QStringLiteral("Skip all"), D::Skip, A::SkipAll, 284, row2);
    if (refused) {
        // The existing file is not the start of this source: appending to it would make a wrong copy.
        resume->setEnabled(false);
        resumeAll->setEnabled(false);
        // The focus starts on the answer that changes nothing on disk.
        skip->setFocus();
    }

    CentreOnScreen(this);
}

QPushButton* ConflictDialog::addButton(const char* name, const QString& caption,
                                       vxn::ConflictDecision decision, vxn::ApplyToAllChoice all, int x,
                                       int y) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(caption);
    button->setGeometry(x, y, 124, 26);
    // No button answers Enter by itself: a key pressed by habit must not rewrite a file.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, decision, all] {
        m_answer.decision = decision;
        m_answer.applyToAll = all;
        accept();
    });
    return button;
}

void ConflictDialog::keyPressEvent(QKeyEvent* event) {
    // The dialog has no cancel button: Escape does nothing (the close box skips).
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

vxn::ConflictAnswer ConflictDialog::ask(const vxn::ConflictQuestion& question, QWidget* owner) {
    ConflictDialog dialog(question, owner);
    dialog.exec();
    return dialog.answer();
}

} // namespace vxn::gui
