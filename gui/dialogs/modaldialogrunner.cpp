/*
 * Implements DialogRunner with blocking Qt dialogs: each method returns only after the user closes
 * the dialog or box it opens.
 */
#include "gui/dialogs/modaldialogrunner.h"

#include <QDialog>
#include <QFileDialog>

namespace vxn::gui {

int ModalDialogRunner::exec(QDialog& dialog) {
    return dialog.exec();
}

void ModalDialogRunner::message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

QString ModalDialogRunner::chooseFolder(QWidget* parent, const QString& title, const QString& start) {
    // Cancel gives an empty path, which stays empty after trimming.
    return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly).trimmed();
}

QString ModalDialogRunner::chooseFile(QWidget* parent, const QString& title, const QString& start) {
    // Empty as well when the user cancels.
    return QFileDialog::getOpenFileName(parent, title, start);
}

} // namespace vxn::gui
