#include "gui/panes/folderwatch.h"

#include <QFileSystemWatcher>
#include <QTimer>

namespace vxn::gui {

namespace {
// Changes closer together than this count as one.
constexpr int kSettleMs = 150;
} // namespace

FolderWatch::FolderWatch(QObject* parent)
    : QObject(parent), m_watcher(new QFileSystemWatcher(this)), m_settle(new QTimer(this)) {
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_settle, qOverload<>(&QTimer::start));
    connect(m_settle, &QTimer::timeout, this, &FolderWatch::changed);
}

void FolderWatch::watch(const QString& path) {
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
    m_watcher->addPath(path);
}

bool FolderWatch::watching() const {
    return !m_watcher->directories().isEmpty();
}

} // namespace vxn::gui
