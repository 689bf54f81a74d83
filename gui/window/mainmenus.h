#pragma once

#include <array>

class QAction;
class QMainWindow;
class QMenu;

namespace vxn::gui {

// The main window's menu bar and its three pop-up menus, every entry with its caption, access key,
// shortcut and object name. Building them is all this does; the window connects the entries it
// handles and leaves the others for the parts of the program that own them.
struct MainMenus {
    // Builds the menus on `window`'s menu bar (pop-ups are parented to the window, never on the bar).
    static MainMenus build(QMainWindow* window);

    QMenu* mnuFile = nullptr;
    QAction* mnuCD = nullptr;  // Change directory...
    QAction* mnuND = nullptr;  // Map network drive...
    QAction* mnuUND = nullptr; // Disconnect network drive...
    QAction* mnuQ = nullptr;   // Exit

    QMenu* mnuAct = nullptr;
    QAction* mnuDock = nullptr;    // Switch to Dock Mode / Switch to Standard Mode
    QAction* mnuSL = nullptr;      // Set speed limit...
    QAction* mnuS1 = nullptr;      // Select files by pattern
    QAction* mnuS2 = nullptr;      // Deselect files by pattern
    QAction* mnuS3 = nullptr;      // Invert selection
    QAction* mnuDele = nullptr;    // Delete from list
    QAction* mnuPending = nullptr; // Check Pending Copies
    QAction* mnuRef = nullptr;     // Refresh
    QAction* mnuRep = nullptr;     // View report
    QAction* mnuFI = nullptr;      // File information
    QMenu* mnuAdv = nullptr;
    QAction* mnuMo1 = nullptr; // Copy Part of File...

    QMenu* mnuOpt = nullptr;
    QAction* mnuOp1 = nullptr; // Minimize to tray
    QAction* mnuOp3 = nullptr; // Always on Top
    QAction* mnuDEE = nullptr; // Don't ignore errors
    QMenu* mnuOpAdv = nullptr;
    QAction* mnuOp2 = nullptr;         // Autostart copying from SendTo
    QAction* mnuOp4 = nullptr;         // Autoclose after Autostart
    QAction* mnuOp6 = nullptr;         // Show hidden and system files
    QAction* mnuST = nullptr;          // Show 'Send To' icon
    QAction* mnuLDM = nullptr;         // Lock Dock Mode
    QAction* mnuOpMap = nullptr;       // Write Damage Maps
    QAction* mnuOpVerify = nullptr;    // Verify After Copy
    QAction* mnuOpSafeNames = nullptr; // Safe Names on FAT and NTFS
    QMenu* mnuDA = nullptr;            // Default action
    QMenu* mnuWait = nullptr;          // Wait for a network source
    /// Its choices: no wait, 1 minute, 10 minutes, 1 hour (kWaitChoices).
    std::array<QAction*, 4> mnuWaitFor{};
    static constexpr std::array<int, 4> kWaitChoices{0, 60, 600, 3600};
    // Indexed by the default action they stand for (0 ask, 2 rewrite, 3 resume, 4 skip); 1 is the separator.
    std::array<QAction*, 5> mnuo5{};

    QMenu* mnuHelp = nullptr;
    QAction* mnuHlp = nullptr;   // Help
    QAction* mnuAbout = nullptr; // About...

    QAction* mnuIndicSL = nullptr; // "Speed Limit", on the bar only while a limited batch runs

    QMenu* mnuNBL = nullptr; // block sizes
    // 0 "Nothing, thanks!", then the sizes 512 to 32768.
    std::array<QAction*, 7> mnuNN{};
    QAction* mnuSNN = nullptr; // Save 512 as default

    QMenu* mnuC = nullptr;     // the copy list's menu
    QAction* mnuCL = nullptr;  // Clear List
    QAction* mnuRC = nullptr;  // Remove Selected
    QAction* mnuSBP = nullptr; // Select by Pattern
    QAction* mnuDBP = nullptr; // Deselect by Pattern

    QMenu* mnuC2 = nullptr; // the file pane's menu; its captions are made when it opens
    QAction* mnuC21 = nullptr;
    QAction* mnuC22 = nullptr;
    QAction* mnuC23 = nullptr;
};

} // namespace vxn::gui
