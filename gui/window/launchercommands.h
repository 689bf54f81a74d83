#pragma once

#include <QObject>
#include <QString>

namespace vxn::gui {

class MainWindow;
class WindowServices;

// The main window's bridges to the outside: Help (F1), "Copy Part of File..." (the part copier
// resizer), the two network-drive dialogs and the about box.
class LauncherCommands : public QObject {
    Q_OBJECT

  public:
    LauncherCommands(MainWindow* window, WindowServices* services);

    // The program's version as the about box shows it: major, ".", minor as two digits.
    // The user manual: next to the program (build tree), in the installed share/vexanor/ beside the
    // program's bin/, or in the system's data folders. Empty when there is none.
    static QString findHelpFile(const QString& programFolder);
    // The message of F1 when the desktop could not open `helpFile`; it names the file.
    static QString helpNotOpenedText(const QString& helpFile);

    void openHelp();
    void copyPartOfFile();
    void mapNetworkDrive();
    void disconnectNetworkDrive();
    void showAbout();

  private:
    MainWindow* m_window;
    WindowServices* m_services;
};

} // namespace vxn::gui
