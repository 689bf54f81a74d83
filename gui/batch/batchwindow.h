#pragma once

#include "platform/windowoptions.h"

#include <QString>

class QAction;
class QWidget;

namespace vxn::gui {

// What a batch of copies uses of the window it runs in: the settings a batch starts from and the
// controls that show it. The copy list is handed to the batch on its own.
class BatchWindow {
  public:
    virtual ~BatchWindow() = default;

    // The window itself: the parent of the conflict question, the speed limit's input box and the
    // report; closing it stops the batch.
    virtual QWidget* widget() = 0;

    // What a batch starts from: the target folder (made when it is empty), the file pane's
    // selection in standard mode, and the options and block size of the copy.
    virtual QString targetFolder() const = 0;
    virtual void setTargetFolder(const QString& folder) = 0;
    virtual void addPaneSelection() = 0;
    virtual const platform::WindowOptions& options() const = 0;
    virtual int blockSize() const = 0;

    // A batch works in dock mode, with the list in view; see MainWindow::setDockMode.
    virtual bool isDockMode() const = 0;
    virtual void setDockMode(bool dock) = 0;
    // The conflict question must not end up behind an always-on-top window; see MainWindow::setAlwaysOnTop.
    virtual void setAlwaysOnTop(platform::OnTop onTop) = 0;
    // The copy list's hover tip, once a batch has changed the list.
    virtual void updateListSummary() = 0;

    // The status line.
    virtual void showStatus(const QString& text) = 0;
    // The progress strip under the status line, and its width in strip units (kStripUnits: full).
    virtual void setProgressVisible(bool visible) = 0;
    virtual void setProgressWidth(int units) = 0;
    // While a batch runs the Copy button reads "Stop!", and the Add button, the target field and
    // the File, Actions, Options and Help menus are off; the Pause button stands where the Add
    // button was. Afterwards the Add button works again in standard mode only.
    virtual void showBatchRunning(bool running) = 0;
    // "Set speed limit..." in the Actions menu and the speed indicator on the menu bar: both
    // captions show the limit, and the indicator is up while a limited batch runs.
    virtual QAction* speedLimitItem() const = 0;
    virtual QAction* speedIndicator() const = 0;
    // Pause / Continue: the list menu's item (with its keys) and, while a batch runs, the button in
    // the Add button's place trigger it. `showPaused` sets both captions.
    virtual QAction* pauseItem() const = 0;
    virtual void showPaused(bool paused) = 0;
    // "Retry failed (N)" at the status line's end after a batch in which N files failed; 0 takes
    // it away. Pressed, it asks the controller to retry them.
    virtual void offerRetryFailed(int failed) = 0;
};

} // namespace vxn::gui
