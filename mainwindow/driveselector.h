#pragma once

#include <QComboBox>

#include <functional>

// The drive selector (Drive1): the mounted file systems, each named by its mount point. Selecting
// one, by the user or by the program, emits driveChanged (Change).
class DriveSelector : public QComboBox {
    Q_OBJECT

  public:
    struct Drive {
        QString mountPoint;
        QString label; // the file system's name; may be empty
    };
    using DriveSource = std::function<QList<Drive>()>;

    explicit DriveSelector(QWidget* parent = nullptr);

    // The mounted file systems a user keeps files on: real devices, network mounts and the
    // user-visible temporary ones, without the kernel's pseudo file systems.
    static QList<Drive> SystemDrives();
    // Replaces where the drive list comes from (tests use folders as drives) and re-reads it.
    void setDriveSource(DriveSource source);

    // The selected drive's mount point.
    QString drive() const;
    // Selects the drive that holds `path` (the longest mount point it lies under). Returns false and
    // changes nothing when no drive holds it.
    bool setDrive(const QString& path);
    // The mount point of the drive that holds `path`, empty when none does.
    QString driveOf(const QString& path) const;
    // Re-reads the drive list, keeping the selected drive when it is still there. Emits no change.
    void refresh();

  signals:
    void driveChanged(const QString& drive);

  private:
    DriveSource m_source;
    bool m_refreshing = false;
};
