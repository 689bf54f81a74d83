#pragma once

#include <QMessageBox>
#include <QString>

class QDialog;
class QWidget;

namespace vxn::gui {

// Shows the window's modal dialogs and message boxes. The window asks through this interface so
// that tests can answer them from a script.
class DialogRunner {
  public:
    virtual ~DialogRunner() = default;
    // Shows `dialog` modally and returns its result (QDialog::Accepted or QDialog::Rejected).
    virtual int exec(QDialog& dialog) = 0;
    // A message box with one OK button.
    virtual void message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                         const QString& text) = 0;
    // A modal chooser of file-system folders opening on `start`; the chosen folder's full path, or
    // an empty text when nothing was chosen.
    virtual QString chooseFolder(QWidget* parent, const QString& title, const QString& start) = 0;
    // The same for one file, opening in the folder `start`.
    virtual QString chooseFile(QWidget* parent, const QString& title, const QString& start) = 0;
};

} // namespace vxn::gui
