#pragma once

#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QTimer;
class QWidget;

namespace vxn::gui {

// Watches one folder for a pane and reports changes on disk once they have settled, so that a burst
// of changes (a copy writing many files) refreshes the pane once, not once per file.
// While the pane is hidden in its window (dock mode), the folder is not watched: a batch writing
// into it wakes nobody, and the kernel's watch is gone long before the program ends, whose close of
// a watch that is still set waits for the kernel to retire it. Shown again, the pane is told to
// refresh, since the folder may have changed meanwhile.
class FolderWatch : public QObject {
    Q_OBJECT

  public:
    explicit FolderWatch(QWidget* pane);

    // Watches `path` instead of the folder watched so far.
    void watch(const QString& path);
    // True while a folder is watched, or would be if the pane were not hidden.
    bool watching() const;

  signals:
    void changed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setPaused(bool paused);
    void unwatch();

    QFileSystemWatcher* m_watcher;
    QTimer* m_settle;
    QString m_path;
    bool m_paused = false;
};

} // namespace vxn::gui
