#include "gui/batch/windowcopyhost.h"

#include "gui/copylist/copylistmodel.h"
#include "gui/window/mainwindow.h"

#include <QLabel>
#include <QThread>

namespace vxn::gui {

WindowCopyHost::WindowCopyHost(MainWindow* window, TipHandler showTip, ConflictAsker asker)
    : m_window(window), m_showTip(std::move(showTip)), m_asker(std::move(asker)) {}

void WindowCopyHost::onWindowThread(std::function<void()> work) {
    if (QThread::currentThread() == m_window->thread())
        work();
    else
        QMetaObject::invokeMethod(m_window, std::move(work), Qt::QueuedConnection);
}

void WindowCopyHost::reportLine(const std::string& message, const std::string&) {
    const QString text = QString::fromStdString(message);
    onWindowThread([w = m_window, text] { w->statusLine()->setText(text); });
}

void WindowCopyHost::showStatus(const std::string& text) {
    const QString status = QString::fromStdString(text);
    onWindowThread([w = m_window, status] { w->statusLine()->setText(status); });
}

void WindowCopyHost::setProgressVisible(bool visible) {
    onWindowThread([w = m_window, visible] {
        w->progressStrip()->setVisible(visible);
        w->statusLine()->raise();
    });
}

void WindowCopyHost::setProgressWidth(std::int64_t pixels) {
    const int width = int(std::min<std::int64_t>(pixels, 1 << 20));
    onWindowThread([w = m_window, width] {
        QLabel* strip = w->progressStrip();
        strip->resize(width, strip->height());
    });
}

void WindowCopyHost::refreshTrayTip(const std::string& tip) {
    {
        std::lock_guard guard(m_tipMutex);
        if (tip == m_lastTip)
            return;
        m_lastTip = tip;
    }
    const QString text = QString::fromStdString(tip);
    onWindowThread([show = m_showTip, text] { show(text); });
}

void WindowCopyHost::forgetTrayTip() {
    std::lock_guard guard(m_tipMutex);
    m_lastTip.clear();
}

vxn::ConflictAnswer WindowCopyHost::askConflict(const vxn::ConflictQuestion& question) {
    vxn::ConflictAnswer answer;
    const auto ask = [&] {
        m_window->ontopf(2);
        answer = m_asker(question);
        m_window->ontopf(0);
    };
    if (QThread::currentThread() == m_window->thread())
        ask();
    else
        QMetaObject::invokeMethod(m_window, ask, Qt::BlockingQueuedConnection);
    return answer;
}

std::optional<vxn::ListEntry> WindowCopyHost::firstCheckedEntry() {
    // Asked by the batch between files, on the window's thread.
    const auto entry = m_window->copyList()->firstChecked();
    if (!entry)
        return std::nullopt;
    return vxn::ListEntry{entry->id, entry->source.toStdString()};
}

void WindowCopyHost::uncheckEntry(vxn::EntryId id) {
    onWindowThread([w = m_window, id] { w->copyList()->setChecked(id, false); });
}

void WindowCopyHost::removeEntry(vxn::EntryId id) {
    onWindowThread([w = m_window, id] { w->copyList()->removeEntry(id); });
}

} // namespace vxn::gui
