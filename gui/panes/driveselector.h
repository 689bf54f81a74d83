#pragma once

#include <QComboBox>
#include <QHash>
#include <QSet>

#include <functional>
#include <optional>

class QTimer;

namespace vxn::gui {

class PathProbe;

// The drive selector (Drive1): the mounted file systems, each named by its mount point. Selecting
// one, by the user or by the program, emits driveChanged (Change).
//
// The list itself comes from the kernel's mount table, which no dead mount can hold up. What only a
// mount can tell (its label, whether it is a folder at all) is asked on a worker and filled in when
// it answers; a mount that has not answered after kUnavailableMs is shown as unavailable.
class DriveSelector : public QComboBox {
    Q_OBJECT

  public:
    struct Drive {
        QString mountPoint;
        QString label; // the file system's name; may be empty
    };
    using DriveSource = std::function<QList<Drive>()>;
    // Asks one mount for its label; nothing when it is no folder (a file bound into a container).
    // May block for as long as the mount does not answer.
    using DetailSource = std::function<std::optional<Drive>(const QString& mountPoint)>;

    static constexpr int kUnavailableMs = 3000;

    explicit DriveSelector(QWidget* parent = nullptr);

    // The mounted file systems a user keeps files on: real devices, network mounts and the
    // user-visible temporary ones, without the kernel's pseudo file systems. Read from the mount
    // table only, so no labels and nothing that reaches a mount.
    static QList<Drive> mountedFileSystems();
    // The label of the mount at `mountPoint`, nothing when it is not a folder. Blocks on a mount
    // that does not answer.
    static std::optional<Drive> systemDriveDetails(const QString& mountPoint);
    // Both together: every mount is asked in turn, so this blocks on a mount that does not answer.
    static QList<Drive> systemDrives();
    // Replaces where the drive list comes from (tests use folders as drives) and re-reads it.
    // `details`, when given, is asked on a worker about each drive.
    void setDriveSource(DriveSource source, DetailSource details = {});

    // The selected drive's mount point.
    QString drive() const;
    // Selects the drive that holds `path` (the longest mount point it lies under). Returns false and
    // changes nothing when no drive holds it.
    bool setDrive(const QString& path);
    // The mount point of the drive that holds `path`, empty when none does.
    QString driveOf(const QString& path) const;
    // Re-reads the drive list, keeping the selected drive when it is still there. Emits no change.
    void refresh();
    // Whether the drive at `mountPoint` has been asked for its details and not answered yet.
    bool awaitingDetails(const QString& mountPoint) const;

  signals:
    void driveChanged(const QString& drive);

  private:
    void askDetails(const QString& mountPoint);
    void detailsArrived(const QString& mountPoint, const QVariant& label);
    void markUnanswered();
    void setItemLabel(const QString& mountPoint, const QString& label);

    DriveSource m_source;
    DetailSource m_details;
    PathProbe* m_probe;
    QTimer* m_unavailable;
    QHash<QString, QString> m_labels; // answers of earlier looks, shown at once on a refresh
    QSet<QString> m_notFolders;
    bool m_refreshing = false;
};

} // namespace vxn::gui
