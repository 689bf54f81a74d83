#pragma once

#include "engine/copy/conflictrule.h"

namespace vxn::platform {

// The options the main window shows as check marks in its Options menu, kept here beside the
// settings store that saves them. The window applies the ones
// that concern it (always on top, hidden and system files) and reports every change; the shell
// stores them.
struct WindowOptions {
    bool toTray = false;                              // "Minimize to tray"
    bool autostart = false;                           // "Autostart copying from SendTo"
    bool onTop = false;                               // "Always on Top"
    bool autoclose = false;                           // "Autoclose after Autostart"
    bool hidden = true;                               // "Show hidden and system files"
    bool lockDock = false;                            // "Lock Dock Mode"
    bool stopOnReadError = false;                     // "Don't ignore errors"
    DefaultAction defaultAction = DefaultAction::Ask; // "Default action"
    bool damageMaps = true;                           // "Write Damage Maps"
    bool verifyAfterCopy = false;                     // "Verify After Copy"
    bool safeNames = false;  // "Safe Names on FAT and NTFS": visible substitutes for refused characters
    int waitForSource = 600; // "Wait for a network source", seconds (0: no wait)
    int retryPasses = 1;     // "Retry unreadable sectors": passes after a damaged file is scraped
    bool keepAwake = true;   // "Keep the Computer Awake While Copying": a sleep inhibitor while a batch runs
    bool notify = true;      // "Notify When the Window Is Behind": a long batch's end, a question that waits

    bool operator==(const WindowOptions&) const = default;
};

// Whether the window stays above others: as "Always on Top" says, or, for a while, always or never
// (a question the user must see, a file manager opened from the window).
enum class OnTop { AsOption, Always, Never };

} // namespace vxn::platform
