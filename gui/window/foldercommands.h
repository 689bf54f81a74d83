#pragma once

#include <QObject>

namespace vxn::gui {

class MainWindow;
class WindowServices;

// The three folder helpers: "Select a folder" and "Open folder with Explorer" beside the target
// folder field, and "Change directory..." (Ctrl+D) for the folder pane.
class FolderCommands : public QObject {
    Q_OBJECT

  public:
    FolderCommands(MainWindow* window, WindowServices* services);

    // The folder a text typed into the change-directory dialog names: a full path, "~" or "~/..."
    // for the home folder, or a path relative to `current`. Empty when nothing was typed.
    static QString resolveTypedFolder(const QString& current, const QString& typed);

    // Lets the user pick a folder for the target field, starting at the field's folder.
    void selectFolder();
    // Shows the target folder in the desktop's file manager.
    void openTargetFolder();
    // Moves the folder pane to a folder typed into the change-directory dialog.
    void changeDirectory();

  private:
    MainWindow* m_window;
    WindowServices* m_services;
};

} // namespace vxn::gui
