#pragma once

#include <QObject>

class QFileSystemWatcher;
class QTimer;

namespace vxn::gui {

// Watches one folder and reports changes on disk once they have settled, so that a burst of
// changes (a copy writing many files) refreshes a pane once, not once per file.
class FolderWatch : public QObject {
    Q_OBJECT

  public:
    explicit FolderWatch(QObject* parent = nullptr);

    // Watches `path` instead of the folder watched so far.
    void watch(const QString& path);
    bool watching() const;

  signals:
    void changed();

  private:
    QFileSystemWatcher* m_watcher;
    QTimer* m_settle;
};

} // namespace vxn::gui
