#pragma once

#include "platform/windowoptions.h"

#include <QMainWindow>
#include <QSize>
#include <QString>

namespace vxn::gui {

class BatchController;
class CopyListModel;

// The program's main window as the program around it uses it: start-up and shutdown, the option
// store and the tray icon. It is the top-level window itself (shown, hidden to the tray, minimised,
// closed, watched for its close), and it says what the user changed through its signals; its
// controls stay inside.
class AppWindow : public QMainWindow {
    Q_OBJECT

  public:
    using QMainWindow::QMainWindow;

    // The places and options the option store keeps. Setting a drive or folder that is gone
    // leaves the panes where they are and returns false.
    virtual QString targetFolder() const = 0;
    virtual void setTargetFolder(const QString& folder) = 0;
    virtual QString drive() const = 0;
    virtual bool setDrive(const QString& drive) = 0;
    virtual QString folder() const = 0;
    virtual bool setFolder(const QString& folder) = 0;
    virtual const platform::WindowOptions& options() const = 0;
    // Options as loaded: check marks and file filters; the stacking order follows with
    // setAlwaysOnTop(platform::OnTop::AsOption).
    virtual void setOptions(const platform::WindowOptions& options) = 0;
    // The client area's size in the normal (not maximised) state, as the settings keep it; setting
    // it gives the window that size, at least its smallest and at most what fits on its screen.
    virtual QSize standardSize() const = 0;
    virtual void setStandardSize(const QSize& size) = 0;
    // The block-size menu's command at `position` (1 to 6 the sizes).
    virtual void chooseBlockSize(int position) = 0;
    // The check mark of "Show 'Send To' icon": whether the entry exists.
    virtual void setSendToChecked(bool checked) = 0;
    // The Copy and Add buttons get a flat face with a thin frame.
    virtual void useFlatButtons() = 0;

    // The copy list: Send To paths and the journal's pending copies are put on it at start.
    virtual CopyListModel* copyList() const = 0;
    // Sets the copy list's hover tip to its summary.
    virtual void updateListSummary() = 0;
    // Dock mode (true: copy list shown) or standard mode.
    virtual void setDockMode(bool dock) = 0;
    // 1 puts the window on top, 2 takes it off the top, anything else follows the OnTop option.
    virtual void setAlwaysOnTop(platform::OnTop onTop) = 0;

    // The batch, to listen to: started(), finished() and progressTip().
    virtual const BatchController& batchSignals() const = 0;
    // Presses the Copy button: a batch starts over the checked entries.
    virtual void pressCopy() = 0;
    // Stops a running batch and waits a few seconds for the file in progress; false when the copy
    // had to be given up in a read that does not return (see BatchController::stopAndWait).
    virtual bool stopBatchAndWait() = 0;
    // A copy was given up while blocked; its thread may never come back.
    virtual bool batchAbandoned() const = 0;
    // A problem the journal told: a report line, shown on the status line.
    virtual void reportJournalProblem(const QString& message) = 0;

  signals:
    // The user switched an option in the Options menu.
    void optionsChanged(const platform::WindowOptions& options);
    // "Save N as default" in the block-size menu: the settings store keeps N as the start size.
    void blockSizeSaveRequested(int blockSize);
    // The user switched "Show 'Send To' icon"; `checked` is its new mark.
    void sendToSwitched(bool checked);
};

} // namespace vxn::gui
