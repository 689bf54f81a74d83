/*
 * Fills a combo box with mount points and selects the drive that holds a given path. refresh()
 * reads the list from m_source without touching any mount. When a DetailSource is set, it then
 * asks each mount for its label on a PathProbe worker. detailsArrived caches labels in m_labels
 * and records mounts that are no folder in m_notFolders, and a single-shot timer marks the mounts
 * still unanswered. m_refreshing is raised around the list changes the program makes, so those
 * emit no driveChanged.
 */
#include "gui/panes/driveselector.h"

#include "gui/panes/pathprobe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QTimer>

namespace vxn::gui {

namespace {

// The root needs its own case because "/" plus a slash would give "//"; elsewhere the slash keeps
// "/mnt/database" from counting as under "/mnt/data".
bool LiesUnder(const QString& path, const QString& mountPoint) {
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

QString ItemText(const QString& mountPoint, const QString& label) {
    // "/media/usb" with label "BACKUP" gives "/media/usb  [BACKUP]"; an empty label, or one equal
    // to the mount point, shows the mount point alone.
    return label.isEmpty() || label == mountPoint ? mountPoint
                                                  : QStringLiteral("%1  [%2]").arg(mountPoint, label);
}

// The mount table writes blanks, tabs, newlines and backslashes in names as octal escapes.
QByteArray Unescape(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // A backslash needs three characters after it: in my\040disk, "040" read in base 8 is 32,
        // a blank, giving "my disk". Digits that are not octal, or too few characters, keep the
        // backslash as it is.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return out;
}

} // namespace

DriveSelector::DriveSelector(QWidget* parent)
    : QComboBox(parent), m_source(&DriveSelector::mountedFileSystems),
      m_details(&DriveSelector::systemDriveDetails), m_probe(new PathProbe(this)),
      m_unavailable(new QTimer(this)) {
    m_unavailable->setSingleShot(true);
    m_unavailable->setInterval(kUnavailableMs);
    connect(m_unavailable, &QTimer::timeout, this, &DriveSelector::markUnanswered);
    // The guard keeps clear(), addItem and the other list changes made by the program from
    // emitting driveChanged.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_refreshing)
            emit driveChanged(drive());
    });
    refresh();
}

QList<DriveSelector::Drive> DriveSelector::mountedFileSystems() {
    // Kernel and container plumbing that holds no user files.
    static const QSet<QByteArray> kNoise = {
        "proc",        "sysfs",      "cgroup",     "cgroup2", "devpts",   "devtmpfs", "mqueue",    "debugfs",
        "tracefs",     "securityfs", "pstore",     "bpf",     "configfs", "fusectl",  "hugetlbfs", "autofs",
        "binfmt_misc", "efivarfs",   "rpc_pipefs", "nsfs",    "ramfs",    "squashfs", "rootfs",
    };
    QList<Drive> drives;
    QSet<QString> seen;
    QFile table(QStringLiteral("/proc/self/mounts"));
    // A file of the kernel's: reading it never waits for a mount.
    const QByteArray text = table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
    for (const QByteArray& line : text.split('\n')) {
        // Each line holds device, mount point and type, then options, separated by blanks; blanks
        // inside names arrive escaped, so splitting on blanks is enough. When a mount point
        // appears twice, the first line wins.
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3)
            continue;
        const QString root = QFile::decodeName(Unescape(fields[1]));
        const QByteArray type = fields[2];
        if (kNoise.contains(type) || seen.contains(root) || !root.startsWith(QLatin1Char('/')))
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
        seen.insert(root);
        drives.append({root, {}});
    }
    // The root is listed even when the table could not be read; the sort then puts "/" first
    // because it sorts before every longer absolute path.
    if (!seen.contains(QStringLiteral("/")))
        drives.prepend({QStringLiteral("/"), {}});
    std::sort(drives.begin(), drives.end(),
              [](const Drive& a, const Drive& b) { return a.mountPoint < b.mountPoint; });
    return drives;
}

std::optional<DriveSelector::Drive> DriveSelector::systemDriveDetails(const QString& mountPoint) {
    // Files bound into a container look like mounts but are not folders.
    if (!QFileInfo(mountPoint).isDir())
        return std::nullopt;
    const QStorageInfo volume(mountPoint);
    return Drive{mountPoint, volume.isValid() ? volume.name() : QString()};
}

QList<DriveSelector::Drive> DriveSelector::systemDrives() {
    QList<Drive> drives;
    for (const Drive& d : mountedFileSystems())
        if (const auto details = systemDriveDetails(d.mountPoint))
            drives.append(*details);
    return drives;
}

void DriveSelector::setDriveSource(DriveSource source, DetailSource details) {
    m_source = std::move(source);
    m_details = std::move(details);
    // Cached labels and folder checks belong to the old source, so they are dropped before
    // re-reading.
    m_labels.clear();
    m_notFolders.clear();
    refresh();
}

QString DriveSelector::drive() const {
    return currentData().toString();
}

QString DriveSelector::driveOf(const QString& path) const {
    QString best;
    for (int i = 0; i < count(); ++i) {
        const QString mount = itemData(i).toString();
        // The longest mount point wins: for "/media/usb/docs" with "/" and "/media/usb" listed,
        // "/media/usb" (10 characters) beats "/" (1).
        if (LiesUnder(path, mount) && mount.size() > best.size())
            best = mount;
    }
    return best;
}

bool DriveSelector::setDrive(const QString& path) {
    const QString mount = driveOf(path);
    if (mount.isEmpty())
        return false;
    setCurrentIndex(findData(mount));
    return true;
}

void DriveSelector::refresh() {
    const QString previous = drive();
    const QList<Drive> drives = m_source ? m_source() : QList<Drive>{};
    m_refreshing = true;
    clear();
    for (const Drive& d : drives) {
        // Mounts already found not to be folders stay hidden on every later refresh.
        if (m_details && m_notFolders.contains(d.mountPoint))
            continue;
        // With a DetailSource, labels come only from earlier answers, so a new mount first shows
        // its bare mount point; without one, the source's own label is used.
        const QString label = m_details ? m_labels.value(d.mountPoint) : d.label;
        addItem(ItemText(d.mountPoint, label), d.mountPoint);
    }
    // A drive that went away gives way to the drive that held its mount point.
    const QString keep = previous.isEmpty() ? QString() : driveOf(previous);
    // The selection moves to the longest listed mount that still holds the old one: if
    // "/media/usb" went away, "/" is selected. With no earlier selection the first row is taken,
    // and an empty list selects nothing.
    setCurrentIndex(keep.isEmpty() ? (count() > 0 ? 0 : -1) : findData(keep));
    m_refreshing = false;
    if (m_details) {
        for (const Drive& d : drives)
            if (!m_notFolders.contains(d.mountPoint))
                askDetails(d.mountPoint);
        m_unavailable->start();
    }
}

bool DriveSelector::awaitingDetails(const QString& mountPoint) const {
    return m_probe->busy(mountPoint);
}

void DriveSelector::askDetails(const QString& mountPoint) {
    if (m_probe->busy(mountPoint))
        return; // still waiting for the last look: one thread per mount is enough
    // A copy is captured so that a later setDriveSource does not change what an already started
    // look runs.
    const DetailSource details = m_details;
    const auto answer = m_probe->run(
        mountPoint,
        [details, mountPoint]() -> QVariant {
            const auto drive = details(mountPoint);
            return drive ? QVariant(drive->label) : QVariant();
        },
        0, [this, mountPoint](const QVariant& label) { detailsArrived(mountPoint, label); });
    // An answer handed back at once by run is applied here; otherwise the callback applies it when
    // the worker finishes.
    if (answer)
        detailsArrived(mountPoint, *answer);
}

void DriveSelector::detailsArrived(const QString& mountPoint, const QVariant& label) {
    if (!label.isValid()) {
        m_notFolders.insert(mountPoint);
        const int index = findData(mountPoint);
        if (index < 0)
            return;
        const QString previous = drive();
        m_refreshing = true;
        removeItem(index);
        if (previous == mountPoint) {
            // The removed mount's own path now falls to the listed mount that held it, for example
            // "/" for "/mnt/bind".
            const QString holder = driveOf(mountPoint);
            setCurrentIndex(holder.isEmpty() ? (count() > 0 ? 0 : -1) : findData(holder));
        }
        m_refreshing = false;
        return;
    }
    m_labels.insert(mountPoint, label.toString());
    // Replaces the bare mount point, or the "unavailable" mark the timer set.
    setItemLabel(mountPoint, label.toString());
}

void DriveSelector::markUnanswered() {
    for (int i = 0; i < count(); ++i) {
        const QString mount = itemData(i).toString();
        // Only mounts still waiting are marked; their text is replaced when an answer arrives.
        if (m_probe->busy(mount))
            setItemText(i, ItemText(mount, tr("unavailable")));
    }
}

void DriveSelector::setItemLabel(const QString& mountPoint, const QString& label) {
    const int index = findData(mountPoint);
    if (index >= 0)
        setItemText(index, ItemText(mountPoint, label));
}

} // namespace vxn::gui
