#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace vxn::platform {

class Launcher;

// Network locations (smb://, sftp://, ftp://, dav://, ...) mounted and unmounted with `gio mount`,
// always through an argument list.
class NetworkDrives {
    Q_DECLARE_TR_FUNCTIONS(NetworkDrives)

  public:
    // How long a mount or unmount may take before it is given up.
    static constexpr int kTimeoutMs = 60000;

    // Whether `text` has the form of a location gio can mount: "scheme://" and something after it.
    static bool isLocation(const QString& text);
    // Mounts `location`; returns an empty text on success, else what went wrong, for the user.
    static QString mount(Launcher& launcher, const QString& location);
    // Unmounts `location`; returns an empty text on success, else what went wrong, for the user.
    static QString unmount(Launcher& launcher, const QString& location);
    // The mounted network locations, as gio lists them.
    static QStringList mountedLocations(Launcher& launcher);
    // The network locations among the mounts in the output of `gio mount -l`: the address after
    // "->" of each "Mount(n):" line, local file systems (file://) left out, each once.
    static QStringList parseMountList(const QString& output);
};

} // namespace vxn::platform
