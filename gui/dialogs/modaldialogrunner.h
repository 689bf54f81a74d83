#pragma once

#include "gui/dialogs/dialogrunner.h"

namespace vxn::gui {

// The real dialogs: QDialog::exec, QMessageBox and the desktop's folder chooser.
class ModalDialogRunner : public DialogRunner {
  public:
    int exec(QDialog& dialog) override;
    void message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) override;
    QString chooseFolder(QWidget* parent, const QString& title, const QString& start) override;
    QString chooseFile(QWidget* parent, const QString& title, const QString& start) override;
};

} // namespace vxn::gui
