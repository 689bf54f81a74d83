/*
 * Debounces directory-change notices for one folder and pauses the watch while the pane is hidden.
 * Each notice restarts a single-shot timer, so changed fires kSettleMs after the last notice of a
 * burst. The event filter on the pane turns hide and show into setPaused, which drops or re-adds
 * the watched path.
 */
#include "gui/panes/folderwatch.h"

#include <QEvent>
#include <QFileSystemWatcher>
#include <QTimer>
#include <QWidget>

namespace vxn::gui {

namespace {
// Changes closer together than this count as one.
constexpr int kSettleMs = 150;
} // namespace

FolderWatch::FolderWatch(QWidget* pane)
    : QObject(pane), m_watcher(new QFileSystemWatcher(this)), m_settle(new QTimer(this)) {
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_settle, qOverload<>(&QTimer::start));
    connect(m_settle, &QTimer::timeout, this, &FolderWatch::changed);
    pane->installEventFilter(this);
}

void FolderWatch::watch(const QString& path) {
    // The path is stored even while paused, so that showing the pane can watch it again.
    m_path = path;
    unwatch();
    if (!m_paused)
        m_watcher->addPath(path);
}

bool FolderWatch::watching() const {
    return m_paused ? !m_path.isEmpty() : !m_watcher->directories().isEmpty();
}

void FolderWatch::unwatch() {
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
}

// HideToParent and ShowToParent come with the pane's own setVisible, not with its window's.
bool FolderWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::HideToParent)
        setPaused(true);
    else if (event->type() == QEvent::ShowToParent)
        setPaused(false);
    return QObject::eventFilter(watched, event);
}

void FolderWatch::setPaused(bool paused) {
    if (paused == m_paused)
        return;
    m_paused = paused;
    // A pending settle is dropped either way; on resume, changed is emitted at once instead.
    m_settle->stop();
    if (paused) {
        unwatch();
    } else if (!m_path.isEmpty()) {
        m_watcher->addPath(m_path);
        emit changed();
    }
}

} // namespace vxn::gui
