#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

namespace vxn::platform {

// The batch's progress on the program's taskbar or dock entry: com.canonical.Unity.LauncherEntry
// updates on the session bus, which docks and task managers (KDE's, Dash to Dock, Plank) show as a
// bar on the program's icon. At most two updates a second; none without a session bus.
class TaskbarProgress : public QObject {
    Q_OBJECT

  public:
    // `desktopEntry`: the program's desktop file ("vexanor.desktop").
    explicit TaskbarProgress(const QString& desktopEntry, QObject* parent = nullptr);

    // The share done, 0 to 1; shown as the entry's progress bar.
    void show(double done);
    // Takes the bar off the entry (the batch ended).
    void clear();

    // What the entry is called on the bus: "application://vexanor.desktop".
    QString appUri() const { return m_appUri; }

  private:
    void send(double done, bool visible);

    QString m_appUri;
    QElapsedTimer m_lastSent;
    bool m_shown = false;
};

} // namespace vxn::platform
