#pragma once

#include "gui/dialogs/dialogrunner.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>

namespace vxn::gui {

// Answers the window's modal dialogs from a script. A dialog is shown (not run modally) while
// `whileOpen` drives it like a user would; its result is what that left. Message boxes and folder
// choices are recorded; the folder and file choosers answer from `folders` and `files` (empty:
// cancelled).
class ScriptedDialogs : public DialogRunner {
  public:
    struct Message {
        QMessageBox::Icon icon;
        QString title;
        QString text;
    };
    struct FolderQuestion {
        QString title;
        QString start;
    };

    int exec(QDialog& dialog) override {
        dialogs.append(dialog.objectName());
        dialog.setResult(QDialog::Rejected);
        dialog.setWindowModality(Qt::ApplicationModal); // as exec() shows it
        dialog.show();
        if (whileOpen)
            whileOpen(dialog);
        const int result = dialog.result();
        dialog.hide();
        return result;
    }
    void message(QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text) override {
        messages.append({icon, title, text});
        if (whileMessage)
            whileMessage();
    }
    QString chooseFolder(QWidget*, const QString& title, const QString& start) override {
        folderQuestions.append({title, start});
        return folders.isEmpty() ? QString() : folders.takeFirst();
    }
    QString chooseFile(QWidget*, const QString& title, const QString& start) override {
        fileQuestions.append({title, start});
        return files.isEmpty() ? QString() : files.takeFirst();
    }

    QStringList dialogs; // object names of the dialogs shown, in order
    std::function<void(QDialog&)> whileOpen;
    QList<Message> messages;
    std::function<void()> whileMessage;
    QList<FolderQuestion> folderQuestions;
    QStringList folders;
    QList<FolderQuestion> fileQuestions; // the file chooser's, with the folder it opened in
    QStringList files;
};

} // namespace vxn::gui
