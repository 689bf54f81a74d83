#pragma once

#include "engine/copy/conflictrule.h"

#include <QCoreApplication>

#include <array>
#include <cstddef>
#include <utility>

class QAction;
class QMainWindow;
class QMenu;

namespace vxn::gui {

// The main window's menu bar and its three pop-up menus, every entry with its caption, access key,
// shortcut and object name. Building them is all this does; the window connects the entries it
// handles and leaves the others for the parts of the program that own them.
struct MainMenus {
    Q_DECLARE_TR_FUNCTIONS(MainMenus)

  public:
    // Builds the menus on `window`'s menu bar (pop-ups are parented to the window, never on the bar).
    static MainMenus build(QMainWindow* window);

    QMenu* fileMenu = nullptr;
    QAction* changeDirectory = nullptr;        // Change directory...
    QAction* mapNetworkDrive = nullptr;        // Map network drive...
    QAction* disconnectNetworkDrive = nullptr; // Disconnect network drive...
    QAction* exitProgram = nullptr;            // Exit

    QMenu* actionsMenu = nullptr;
    QAction* switchDockMode = nullptr;     // Switch to Dock Mode / Switch to Standard Mode
    QAction* setSpeedLimit = nullptr;      // Set speed limit...
    QAction* selectByPattern = nullptr;    // Select files by pattern
    QAction* deselectByPattern = nullptr;  // Deselect files by pattern
    QAction* invertSelection = nullptr;    // Invert selection
    QAction* deleteFromList = nullptr;     // Delete from list
    QAction* checkPendingCopies = nullptr; // Check Pending Copies
    QAction* refresh = nullptr;            // Refresh
    QAction* viewReport = nullptr;         // View report
    QAction* fileInformation = nullptr;    // File information
    QMenu* actionsAdvancedMenu = nullptr;
    QAction* copyPartOfFile = nullptr;    // Copy Part of File...
    QAction* retryDamagedAreas = nullptr; // Retry damaged areas (of the copies selected in the file pane)
    QAction* fillDamagedAreas = nullptr;  // Fill damaged areas from another copy...

    QMenu* optionsMenu = nullptr;
    QAction* minimizeToTray = nullptr;   // Minimize to tray
    QAction* alwaysOnTop = nullptr;      // Always on Top
    QAction* dontIgnoreErrors = nullptr; // Don't ignore errors
    QMenu* optionsAdvancedMenu = nullptr;
    QAction* autostart = nullptr;       // Autostart copying from SendTo
    QAction* autoclose = nullptr;       // Autoclose after Autostart
    QAction* showHidden = nullptr;      // Show hidden and system files
    QAction* showSendToIcon = nullptr;  // Show 'Send To' icon
    QAction* lockDockMode = nullptr;    // Lock Dock Mode
    QAction* writeDamageMaps = nullptr; // Write Damage Maps
    QAction* verifyAfterCopy = nullptr; // Verify After Copy
    QAction* safeNames = nullptr;       // Safe Names on FAT and NTFS
    QAction* keepAwake = nullptr;       // Keep the Computer Awake While Copying
    QAction* notify = nullptr;          // Notify When the Window Is Behind
    QMenu* defaultActionMenu = nullptr; // Default action
    QMenu* waitForSourceMenu = nullptr; // Wait for a network source
    /// Its choices: no wait, 1 minute, 10 minutes, 1 hour (kWaitChoices).
    std::array<QAction*, 4> waitForSource{};
    static constexpr std::array<int, 4> kWaitChoices{0, 60, 600, 3600};
    QMenu* retryPassesMenu = nullptr; // Retry unreadable sectors
    /// Its choices: never, once, 3 times, 10 times (kRetryChoices).
    std::array<QAction*, 4> retryPasses{};
    static constexpr std::array<int, 4> kRetryChoices{0, 1, 3, 10};
    // Indexed by their place in the menu (0 ask, 2 rewrite, 3 resume, 4 skip); 1 is the separator.
    std::array<QAction*, 5> defaultActions{};
    /// The action each of those places stands for.
    static constexpr std::array<std::pair<std::size_t, DefaultAction>, 4> kDefaultActionPlaces{
        {{0, DefaultAction::Ask},
         {2, DefaultAction::Rewrite},
         {3, DefaultAction::Resume},
         {4, DefaultAction::Skip}}};

    QMenu* helpMenu = nullptr;
    QAction* helpContents = nullptr; // Help
    QAction* about = nullptr;        // About...

    QAction* speedLimitIndicator = nullptr; // "Speed Limit", on the bar only while a limited batch runs

    QMenu* blockSizeMenu = nullptr; // block sizes
    // 0 "Nothing, thanks!", then the sizes 512 to 32768.
    std::array<QAction*, 7> blockSizes{};
    QAction* saveBlockSizeAsDefault = nullptr; // Save 512 as default

    QMenu* copyListMenu = nullptr;            // the copy list's menu
    QAction* clearList = nullptr;             // Clear List
    QAction* removeSelected = nullptr;        // Remove Selected
    QAction* listSelectByPattern = nullptr;   // Select by Pattern
    QAction* listDeselectByPattern = nullptr; // Deselect by Pattern
    // Pause / Continue, at the list menu's end and on the Pause key or Ctrl+P anywhere in the
    // window; there only while a batch runs.
    QAction* pauseBatch = nullptr;
    QAction* pauseSeparator = nullptr;

    QMenu* filePaneMenu = nullptr; // the file pane's menu; its captions are made when it opens
    QAction* filePaneInformation = nullptr;
    QAction* filePaneOpen = nullptr;
    QAction* filePaneOpenFolder = nullptr;
};

} // namespace vxn::gui
