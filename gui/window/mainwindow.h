#pragma once

#include "gui/batch/batchwindow.h"
#include "gui/copylist/copylistmodel.h"
#include "gui/window/appwindow.h"
#include "gui/window/mainmenus.h"
#include "gui/window/statuslabel.h"
#include "platform/windowoptions.h"

#include <QHash>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
namespace vxn {
class Journal;
}

namespace vxn::gui {

class BatchController;
class ClientArea;
class CopyListView;
class DriveSelector;
class FilePane;
class FolderPane;
class Prompt;
class WindowServices;

// The program's main window (frmBC). In standard mode it is a small file browser (drive selector,
// folder pane, file pane) with the target folder and the Copy and "Add files to list" buttons; in
// dock mode the copy list takes the place of the three panes. It owns the copy list and keeps the
// journal in step with the user's list commands.
//
// The Copy command, the menus of later features and the option store are not done here: the window
// signals them (copyRequested, optionsChanged, the actions in menus()) for the parts that own them.
// The program's shell sees the window as its AppWindow, the batch as its BatchWindow.
class MainWindow : public AppWindow, public BatchWindow {
    Q_OBJECT

  public:
    enum class PatternTarget { FilePane, CopyList };

    // `journal` may be null (no recording). `prompt` answers the input boxes; null means the
    // standard modal input box. Neither is owned. The journal saves on its background writer while
    // the window lives.
    explicit MainWindow(vxn::Journal* journal, Prompt* prompt = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Dock mode (true: copy list shown) or standard mode (false: the three panes shown).
    void setDockMode(bool dock) override;
    bool isDockMode() const override;
    // 1 puts the window on top, 2 takes it off the top, anything else follows the OnTop option.
    void setAlwaysOnTop(platform::OnTop onTop) override;
    bool isOnTop() const;

    // Adds one path to the copy list (position -1 appends); see CopyListModel::AddMode.
    void addToCopyList(const QString& path, int position, CopyListModel::AddMode mode);
    // The same for a path given as the bytes the system names it by.
    void addToCopyList(const QByteArray& source, int position, CopyListModel::AddMode mode);
    // Puts the file pane's selected files at the top of the copy list, checked, in the pane's order.
    void addPaneSelection() override;
    // Sets the copy list's hover tip to its summary.
    void updateListSummary() override;
    // "Delete from list": removes the current entry of the copy list; the next one becomes current.
    void deleteFromList();
    // Asks for a pattern and sets the selection (file pane) or check mark (copy list) of every
    // entry that matches it to `flag`.
    void selectByPattern(const QString& message, const QString& title, bool flag, PatternTarget target);
    // Pops the block-size menu up at the client area's top-left corner.
    void showBlockSizeMenu();
    // Re-reads folders, drives and files.
    void refresh();

    // The block-size menu's command at `position` (0 "Nothing, thanks!", 1 to 6 the sizes): sets the
    // block size for the next file copied and the caption "Save N as default".
    void chooseBlockSize(int position) override;
    int blockSize() const override { return m_blockSize; }

    const platform::WindowOptions& options() const override { return m_options; }
    // Takes options as loaded: sets the check marks and the file filters. The stacking order is
    // applied separately with setAlwaysOnTop(platform::OnTop::AsOption).
    void setOptions(const platform::WindowOptions& options) override;

    // The target folder field's text.
    QString targetFolder() const override;
    void setTargetFolder(const QString& folder) override;
    // Selects a drive (its mount point, or a path on it) and lets the panes follow.
    QString drive() const override;
    bool setDrive(const QString& drive) override;
    // Moves the folder pane (and with it the file pane) to a folder.
    QString folder() const override;
    bool setFolder(const QString& folder) override;

    CopyListModel* copyList() const override { return m_model; }
    CopyListView* copyListView() const { return m_list; }
    DriveSelector* driveSelector() const { return m_drive; }
    FolderPane* folderPane() const { return m_dir; }
    FilePane* filePane() const { return m_file; }
    QLineEdit* targetField() const { return m_target; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* pauseButton() const { return m_pause; }
    StatusLabel* statusLine() const { return m_status; }
    QLabel* progressStrip() const { return m_progress; }
    QToolButton* browseIcon() const { return m_browse; }
    QToolButton* openFolderIcon() const { return m_openFolder; }
    // The client area's size in the normal (not maximised) state, which the settings keep; and
    // setting it, at least the smallest size and at most what fits on the screen's free area.
    QSize standardSize() const override;
    void setStandardSize(const QSize& size) override;

    QTimer* progressTimer() const;
    QWidget* clientArea() const;
    const MainMenus& menus() const { return m_menus; }
    // The Copy command, the speed limit and the report window.
    BatchController* batch() const { return m_batch; }
    // The launcher, dialogs and program folder of the help, launcher, file-menu and folder commands.
    WindowServices* services() const { return m_services; }

  signals:
    // The Copy button was pressed, or Enter in the target folder field.
    void copyRequested();
    // The block size changed through the block-size menu.
    void blockSizeChanged(int blockSize);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // What the program's shell does with the window (see AppWindow).
    void setSendToChecked(bool checked) override;
    void useFlatButtons() override;
    const BatchController& batchSignals() const override { return *m_batch; }
    void pressCopy() override;
    bool stopBatchAndWait() override;
    bool batchAbandoned() const override;
    void reportJournalProblem(const QString& message) override;

    // What the batch shows (see BatchWindow).
    QWidget* widget() override { return this; }
    void showStatus(const QString& text) override;
    void setProgressVisible(bool visible) override;
    void setProgressWidth(int units) override;
    void showBatchRunning(bool running) override;
    QAction* speedLimitItem() const override { return m_menus.setSpeedLimit; }
    QAction* speedIndicator() const override { return m_menus.speedLimitIndicator; }
    QAction* pauseItem() const override { return m_menus.pauseBatch; }
    void showPaused(bool paused) override;
    void offerRetryFailed(int failed) override;

    void buildControls();
    // The progress strip's width for the last progress and the status line's current width.
    void fitProgressStrip();
    // What the window adds around its client area (the menu bar).
    QSize chromeSize() const;
    void connectBatch();
    void connectMenus();
    void connectPanes();
    void connectCopyList();
    void setTabOrders();

    void onDriveChanged(const QString& drive);
    void onFolderChanged(const QString& folder);
    void selectFilesByPattern(bool select);
    void toggleFocusedFile();
    void showListMenu(const QPoint& globalPos);
    void syncOptionMarks();
    void switchOption(bool platform::WindowOptions::*option);
    void applyHiddenFiles();

    vxn::Journal* m_journal;
    // The copy list's entries; the list shows them, the batch copies them.
    std::unique_ptr<vxn::CopyQueue> m_queue;
    std::unique_ptr<Prompt> m_ownPrompt;
    Prompt* m_prompt;
    platform::WindowOptions m_options;
    MainMenus m_menus;
    // The folder last shown on each drive, so that going back to a drive finds it.
    QHash<QString, QString> m_folderOnDrive;
    bool m_centred = false;
    // The progress in the engine's strip units (300 a full strip), kept for a resize.
    int m_progressUnits = 300;
    // The client size before the window was maximised.
    QSize m_normalSize;
    int m_blockSize = 512;
    // The Copy button's caption while no batch runs; it reads "Stop!" during one.
    QString m_idleCaption;

    ClientArea* m_client = nullptr;
    CopyListModel* m_model = nullptr;
    CopyListView* m_list = nullptr;
    DriveSelector* m_drive = nullptr;
    FolderPane* m_dir = nullptr;
    FilePane* m_file = nullptr;
    QLabel* m_targetCaption = nullptr;
    QLineEdit* m_target = nullptr;
    QToolButton* m_browse = nullptr;
    QToolButton* m_openFolder = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_pause = nullptr; // in the Add button's place while a batch runs
    StatusLabel* m_status = nullptr;
    QLabel* m_progress = nullptr;
    BatchController* m_batch = nullptr;
    WindowServices* m_services = nullptr;
};

} // namespace vxn::gui
