#include "gui/batch/windowcopyhost.h"

#include "gui/batch/batchwindow.h"
#include "gui/copylist/copylistmodel.h"

#include <QThread>
#include <QWidget>

#include <algorithm>

namespace vxn::gui {

WindowCopyHost::WindowCopyHost(BatchWindow& window, CopyListModel& list, TipHandler showTip,
                               ConflictAsker asker)
    : m_window(&window), m_windowObject(window.widget()), m_list(&list), m_showTip(std::move(showTip)),
      m_asker(std::move(asker)) {}

void WindowCopyHost::onWindowThread(std::function<void()> work) {
    if (QThread::currentThread() == m_windowObject->thread())
        work();
    else
        QMetaObject::invokeMethod(m_windowObject, std::move(work), Qt::QueuedConnection);
}

void WindowCopyHost::reportLine(const std::string& message, const std::string&) {
    const QString text = QString::fromStdString(message);
    onWindowThread([w = m_window, text] { w->showStatus(text); });
}

void WindowCopyHost::showStatus(const std::string& text) {
    const QString status = QString::fromStdString(text);
    onWindowThread([w = m_window, status] { w->showStatus(status); });
}

void WindowCopyHost::setProgressVisible(bool visible) {
    onWindowThread([w = m_window, visible] { w->setProgressVisible(visible); });
}

void WindowCopyHost::setProgressWidth(std::int64_t pixels) {
    const int width = int(std::min<std::int64_t>(pixels, 1 << 20));
    onWindowThread([w = m_window, width] { w->setProgressWidth(width); });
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
    if (QThread::currentThread() == m_windowObject->thread())
        ask();
    else
        QMetaObject::invokeMethod(m_windowObject, ask, Qt::BlockingQueuedConnection);
    return answer;
}

std::optional<vxn::ListEntry> WindowCopyHost::firstCheckedEntry() {
    // Asked by the batch between files, on the window's thread.
    const auto entry = m_list->firstChecked();
    if (!entry)
        return std::nullopt;
    return vxn::ListEntry{entry->id, entry->source.toStdString(), entry->target.toStdString()};
}

void WindowCopyHost::uncheckEntry(vxn::EntryId id) {
    onWindowThread([list = m_list, id] { list->setChecked(id, false); });
}

void WindowCopyHost::removeEntry(vxn::EntryId id) {
    onWindowThread([list = m_list, id] { list->removeEntry(id); });
}

void WindowCopyHost::setEntryTarget(vxn::EntryId id, const std::string& target) {
    // Queued behind the worker's earlier calls, like the check marks: the entry may be gone by then.
    onWindowThread(
        [list = m_list, id, bytes = QByteArray::fromStdString(target)] { list->setTarget(id, bytes); });
}

std::int64_t WindowCopyHost::checkedEntryCount() {
    // The answer is wanted now: from the worker, the window's thread is waited for.
    std::int64_t n = 0;
    const auto count = [&] { n = m_list->checkedCount(); };
    if (QThread::currentThread() == m_windowObject->thread())
        count();
    else
        QMetaObject::invokeMethod(m_windowObject, count, Qt::BlockingQueuedConnection);
    return n;
}

} // namespace vxn::gui
