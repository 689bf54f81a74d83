#pragma once

#include <QString>

#include <functional>

namespace vxn::platform {

// Where the program finds its surroundings: its own executable, the user's home, configuration and
// data folders, and whether the desktop offers a notification area. Tests build one over private
// folders; the program takes the system's.
struct ShellEnvironment {
    QString programPath; // the running executable, full path
    QString homeFolder;
    QString configHome;                  // $XDG_CONFIG_HOME, ~/.config when unset
    QString dataHome;                    // $XDG_DATA_HOME, ~/.local/share when unset
    std::function<bool()> trayAvailable; // set by the program, which owns the widgets

    // The settings file: <configHome>/VxN/VxN.ini.
    QString settingsFile() const;
    // The application-data folder that holds the journal: <dataHome>/VxN.
    QString dataFolder() const;
    // Thunar's Send To folder: <dataHome>/Thunar/sendto.
    QString sendToFolder() const;

    // The system's folders; trayAvailable is left for the caller to set.
    static ShellEnvironment fromSystem();
};

} // namespace vxn::platform
