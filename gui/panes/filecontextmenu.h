#pragma once

#include <QObject>
#include <QPoint>

namespace vxn::gui {

class MainWindow;
class WindowServices;

// The file pane's right-click menu (filePaneMenu: the file with its size, "Open: " the file, "Open
// folder: " its folder) and the "File information" command (fileInformation, F3, or the menu's first entry).
class FileContextMenu : public QObject {
    Q_OBJECT

  public:
    FileContextMenu(MainWindow* window, WindowServices* services);

    // Shows the message with the current file's path, size and date, unless the window is in dock
    // mode or the pane has no current entry.
    void showFileInformation();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void rightClick(const QPoint& viewportPos, const QPoint& globalPos);
    void leftClick(const QPoint& viewportPos, const QPoint& globalPos);
    void fillMenu();

    MainWindow* m_window;
    WindowServices* m_services;
};

} // namespace vxn::gui
