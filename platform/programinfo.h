#pragma once

#include <QString>

namespace vxn::platform {

struct ShellEnvironment;

// The program-wide values fixed once at start-up, before any window exists.
struct ProgramInfo {
    QString exeFileName;   // the executable's base name ("vxn"); the Send To entry starts it
    QString programFolder; // the executable's folder as the system reports it, no trailing '/'
    QString appFolder;     // programFolder with a trailing '/' (help file, part copier)
    QString versionText;   // "1.05" for version 1.5
    QString journalPath;   // <data folder>/transact.vxn

    // Major number, a point, and the minor number with at least two digits: 1.5 gives "1.05",
    // 2.10 gives "2.10", 3.0 gives "3.00".
    static QString formatVersion(int major = VXN_VERSION_MAJOR, int minor = VXN_VERSION_MINOR);

    // The values for this program in `env`. Creates the data folder when it is missing; when it
    // cannot be had, the journal lives in the program's folder.
    static ProgramInfo fix(const ShellEnvironment& env);
};

} // namespace vxn::platform
