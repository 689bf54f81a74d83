/*
 * Implements Prompt with Qt's standard modal boxes; each call blocks until the user answers.
 */
#include "gui/dialogs/dialogprompt.h"

#include <QInputDialog>
#include <QMessageBox>

namespace vxn::gui {

QString DialogPrompt::getText(QWidget* parent, const QString& title, const QString& label,
                              const QString& defaultText) {
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, defaultText, &ok);
    // Cancel or closing the box leaves ok false, which gives an empty text however much was typed.
    return ok ? text : QString();
}

bool DialogPrompt::askYesNo(QWidget* parent, const QString& title, const QString& question, bool defaultYes) {
    const auto answer = QMessageBox::question(parent, title, question, QMessageBox::Yes | QMessageBox::No,
                                              defaultYes ? QMessageBox::Yes : QMessageBox::No);
    // Any answer but Yes gives false.
    return answer == QMessageBox::Yes;
}

} // namespace vxn::gui
