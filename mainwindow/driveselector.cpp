/*
 * A combo box of mount points, each item carrying its mount point as data, filled from a
 * replaceable source function that defaults to SystemDrives. refresh rebuilds the items with
 * m_refreshing set, so the index changes caused by clearing and refilling emit no driveChanged,
 * while selections by the user or setDrive do. driveOf picks the longest listed mount point
 * holding a path; setDrive and refresh both rely on it.
 */
#include "driveselector.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSignalBlocker>
#include <QStorageInfo>

namespace {

// Compares on a '/' boundary: "/mnt/usb" holds "/mnt/usb" and "/mnt/usb/a" but not "/mnt/usb2";
// the root holds every absolute path.
bool LiesUnder(const QString& path, const QString& mountPoint) {
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

} // namespace

DriveSelector::DriveSelector(QWidget* parent) : QComboBox(parent), m_source(&DriveSelector::SystemDrives) {
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_refreshing)
            emit driveChanged(drive());
    });
    // Fills the list at once from SystemDrives.
    refresh();
}

QList<DriveSelector::Drive> DriveSelector::SystemDrives() {
    // Kernel and container plumbing that holds no user files.
    static const QSet<QByteArray> kNoise = {
        "proc",        "sysfs",      "cgroup",     "cgroup2", "devpts",   "devtmpfs", "mqueue",    "debugfs",
        "tracefs",     "securityfs", "pstore",     "bpf",     "configfs", "fusectl",  "hugetlbfs", "autofs",
        "binfmt_misc", "efivarfs",   "rpc_pipefs", "nsfs",    "ramfs",    "squashfs",
    };
    QList<Drive> drives;
    QSet<QString> seen;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        const QByteArray type = volume.fileSystemType();
        // A mount point listed twice keeps its first volume.
        if (!volume.isValid() || kNoise.contains(type) || seen.contains(root))
            continue;
        if (root.startsWith(QLatin1String("/proc")) || root.startsWith(QLatin1String("/sys")) ||
            root.startsWith(QLatin1String("/dev")) || root.startsWith(QLatin1String("/boot/efi")))
            continue;
        // Under /run only removable media (/run/media/USER/...) and the user's network locations
        // mounted with gio (/run/user/UID/gvfs) hold user files.
        if (root.startsWith(QLatin1String("/run/")) && !root.startsWith(QLatin1String("/run/media/")) &&
            !(root.startsWith(QLatin1String("/run/user/")) && root.endsWith(QLatin1String("/gvfs"))))
            continue;
        // Memory file systems count only where users put files: /tmp and the like, not /run or /dev/shm.
        if (type == "tmpfs" && root != QLatin1String("/tmp") && root != QLatin1String("/var/tmp"))
            continue;
        // Files bound into a container look like mounts but are not folders.
        if (!QFileInfo(root).isDir())
            continue;
        seen.insert(root);
        drives.append({root, volume.name()});
    }
    // "/" is listed even when filtered out or not reported, so every absolute path has a drive
    // here.
    if (!seen.contains(QStringLiteral("/")))
        drives.prepend({QStringLiteral("/"), {}});
    // "/" is a prefix of every other mount point, so it sorts first.
    std::sort(drives.begin(), drives.end(),
              [](const Drive& a, const Drive& b) { return a.mountPoint < b.mountPoint; });
    return drives;
}

void DriveSelector::setDriveSource(DriveSource source) {
    // An empty function is allowed; refresh then gives an empty list.
    m_source = std::move(source);
    refresh();
}

QString DriveSelector::drive() const {
    return currentData().toString();
}

QString DriveSelector::driveOf(const QString& path) const {
    QString best;
    for (int i = 0; i < count(); ++i) {
        const QString mount = itemData(i).toString();
        // Longest match wins: "/home/u/x" with "/" and "/home" listed gives "/home". A relative
        // path matches none and gives an empty result.
        if (LiesUnder(path, mount) && mount.size() > best.size())
            best = mount;
    }
    return best;
}

bool DriveSelector::setDrive(const QString& path) {
    const QString mount = driveOf(path);
    if (mount.isEmpty())
        return false;
    // Changing the index here emits driveChanged, as m_refreshing is false.
    setCurrentIndex(findData(mount));
    return true;
}

void DriveSelector::refresh() {
    // Read before clear(), which drops the selection.
    const QString previous = drive();
    const QList<Drive> drives = m_source ? m_source() : QList<Drive>{};
    m_refreshing = true;
    clear();
    for (const Drive& d : drives) {
        // The mount point alone when the label is empty or equal to it, else for example "/media/x
        // [USB]".
        const QString label = d.label.isEmpty() || d.label == d.mountPoint
                                  ? d.mountPoint
                                  : QStringLiteral("%1  [%2]").arg(d.mountPoint, d.label);
        addItem(label, d.mountPoint);
    }
    // A drive that went away gives way to the drive that held its mount point.
    const QString keep = previous.isEmpty() ? QString() : driveOf(previous);
    // If "/mnt/usb" was selected and is gone, driveOf finds "/" and that is selected. With nothing
    // selected before, or no holder left, the first item is taken, or -1 on an empty list.
    setCurrentIndex(keep.isEmpty() ? (count() > 0 ? 0 : -1) : findData(keep));
    // Cleared only after the final setCurrentIndex, so the whole refresh emits nothing.
    m_refreshing = false;
}
