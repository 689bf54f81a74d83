/*
 * Carries the engine's reports from the copy's worker thread to the batch window. Every call that
 * touches a widget goes through onWindowThread. The tray tip is composed under m_tipMutex from two
 * parts: the file part, which comes from the queue's progress, and the batch's overall part, which
 * comes from the tick. askConflict blocks the worker on a future until the asker answers on the
 * window's thread.
 */
#include "gui/batch/windowcopyhost.h"

#include "engine/queue/copyqueue.h"
#include "gui/batch/batchwindow.h"
#include "gui/batch/progressstrip.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <future>

namespace vxn::gui {

WindowCopyHost::WindowCopyHost(BatchWindow& window, vxn::CopyQueue& queue, TipHandler showTip,
                               ConflictAsker asker)
    : m_window(&window), m_queue(queue), m_windowObject(window.widget()), m_showTip(std::move(showTip)),
      m_asker(std::move(asker)) {
    // Registering as the queue's observer is what brings progressChanged here. The destructor
    // unregisters, so the queue stops calling a host that is gone.
    m_queue.addObserver(this);
}

WindowCopyHost::~WindowCopyHost() {
    m_queue.removeObserver(this);
}

void WindowCopyHost::onWindowThread(std::function<void()> work) {
    if (QThread::currentThread() == m_windowObject->thread())
        work();
    else
        QMetaObject::invokeMethod(m_windowObject, std::move(work), Qt::QueuedConnection);
}

void WindowCopyHost::reportLine(const std::string& message, const std::string&) {
    const QString text = QString::fromStdString(message);
    // The held flag is read when the queued call runs, not when the line is told. A hold set in
    // between therefore still keeps the line off the status bar. The second argument is not used.
    onWindowThread([w = m_window, held = m_statusHeld, text] {
        if (!*held)
            w->showStatus(text);
    });
}

void WindowCopyHost::showStatus(const std::string& text) {
    const QString status = QString::fromStdString(text);
    onWindowThread([w = m_window, held = m_statusHeld, status] {
        if (!*held)
            w->showStatus(status);
    });
}

void WindowCopyHost::showStrip(bool visible, int units) {
    onWindowThread([w = m_window, visible, units] {
        w->setProgressWidth(units);
        w->setProgressVisible(visible);
    });
}

void WindowCopyHost::fileStarted() {
    showStrip(true, 0);
}

void WindowCopyHost::fileRead() {
    showStrip(true, kStripUnits);
}

void WindowCopyHost::fileEnded() {
    showStrip(false, 0);
}

void WindowCopyHost::sourceWaiting(const std::string& name) {
    refreshTrayTip(tr("Waiting for %1...").arg(QString::fromStdString(name)).toStdString());
}

void WindowCopyHost::progressChanged(vxn::EntryId id, std::int64_t done, std::int64_t size) {
    const std::optional<vxn::QueueEntry> entry = m_queue.entry(id);
    if (!entry)
        return;
    // Negative units are clamped to zero. The percentage in the tip is the units divided by 3,
    // rounded down.
    const qint64 units = std::max<qint64>(0, StripUnitsFor(done, size));
    refreshTrayTip(entry->source + " - " + std::to_string(units / 3) + " %");
}

void WindowCopyHost::refreshTrayTip(const std::string& tip) {
    std::lock_guard guard(m_tipMutex);
    m_fileTip = tip;
    passTip();
}

void WindowCopyHost::setOverallTip(const std::string& overall) {
    std::lock_guard guard(m_tipMutex);
    m_overallTip = overall;
    // Until a copy has told its own part, the batch's part alone is not passed on. It joins the
    // tip at the copy's next refresh.
    if (!m_fileTip.empty())
        passTip();
}

void WindowCopyHost::passTip() {
    const QString text = trayTip(QString::fromStdString(m_fileTip), QString::fromStdString(m_overallTip));
    std::string tip = text.toStdString();
    if (tip == m_lastTip)
        return;
    m_lastTip = std::move(tip);
    onWindowThread([show = m_showTip, text] { show(text); });
}

void WindowCopyHost::forgetTrayTip() {
    std::lock_guard guard(m_tipMutex);
    m_lastTip.clear();
    m_fileTip.clear();
    m_overallTip.clear();
}

QString WindowCopyHost::trayTip(const QString& fileTip, const QString& overall, int maxLength) {
    if (overall.isEmpty())
        return fileTip;
    const QString joint = QStringLiteral(" - ");
    if (fileTip.size() + joint.size() + overall.size() <= maxLength)
        return fileTip + joint + overall;
    // With the default 63 and a 30-character overall part, room is 63 - 3 - 30 = 30. tail is 29 *
    // 2 / 3 = 19 and head is 10, so 10 + 1 + 19 characters stand for the file tip.
    const int room = maxLength - joint.size() - overall.size();
    if (room < 8)
        return fileTip; // no room for both: the copy's own tip, as before
    // The end (name and percentage) matters more than the folders at the start.
    const QChar ellipsis(0x2026);
    int tail = (room - 1) * 2 / 3;
    int head = room - 1 - tail;
    // The tip did not fit, so its size exceeds room and this index is in range. Stepping tail or
    // head back by one keeps a surrogate pair whole instead of cutting it.
    if (fileTip.at(fileTip.size() - tail).isLowSurrogate())
        --tail;
    if (head > 0 && fileTip.at(head - 1).isHighSurrogate())
        --head;
    return fileTip.left(head) + ellipsis + fileTip.right(tail) + joint + overall;
}

vxn::ConflictAnswer WindowCopyHost::askConflict(const vxn::ConflictQuestion& question) {
    auto promise = std::make_shared<std::promise<vxn::ConflictAnswer>>();
    std::future<vxn::ConflictAnswer> answer = promise->get_future();
    const auto ask = [window = m_window, alive = QPointer<QObject>(m_windowObject), asker = m_asker, question,
                      promise] {
        // The question must not end up behind an always-on-top window.
        window->setAlwaysOnTop(platform::OnTop::Never);
        asker(question, [window, alive, promise](vxn::ConflictAnswer given) {
            // The QPointer becomes null once the window object is destroyed, so the always-on-top
            // setting is restored only on a living window. The promise is fulfilled either way.
            if (alive)
                window->setAlwaysOnTop(platform::OnTop::AsOption);
            promise->set_value(given);
        });
    };
    if (QThread::currentThread() == m_windowObject->thread()) {
        // A batch run on the window's own thread (tests do) lets its events run until the answer.
        ask();
        // This loop waits for events instead of spinning. It runs the question's events on this
        // same thread until the callback has set the answer.
        while (answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    } else {
        QMetaObject::invokeMethod(m_windowObject, ask, Qt::QueuedConnection);
    }
    // On the worker this blocks until the window's thread has answered.
    return answer.get();
}

} // namespace vxn::gui
