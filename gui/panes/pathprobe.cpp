#include "gui/panes/pathprobe.h"

#include <QCoreApplication>
#include <QPointer>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace vxn::gui {

namespace {

// What the caller and the thread share: the answer, or the caller's word that it no longer waits.
struct Call {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<QVariant> result;
    bool gaveUp = false;
};

} // namespace

PathProbe::PathProbe(QObject* parent) : QObject(parent) {}

std::optional<QVariant> PathProbe::run(const QString& key, Work work, int waitMs, Late late) {
    if (m_busy.contains(key))
        return std::nullopt;
    m_busy.insert(key);
    auto call = std::make_shared<Call>();
    QPointer<PathProbe> self(this);
    // Detached: a thread stuck in the kernel cannot be joined, and must not hold up the window's
    // end. It keeps only what it shares with the caller through `call`.
    std::thread([call, work = std::move(work), self, key, late = std::move(late)] {
        QVariant value = work();
        {
            std::lock_guard<std::mutex> lock(call->mutex);
            if (!call->gaveUp) {
                call->result = std::move(value);
                call->answered.notify_all();
                return;
            }
        }
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [self, key, late, value] {
                if (!self)
                    return;
                self->m_busy.remove(key);
                if (late)
                    late(value);
            },
            Qt::QueuedConnection);
    }).detach();

    std::unique_lock<std::mutex> lock(call->mutex);
    if (call->answered.wait_for(lock, std::chrono::milliseconds(waitMs),
                                [&] { return call->result.has_value(); })) {
        m_busy.remove(key);
        return call->result;
    }
    call->gaveUp = true;
    return std::nullopt;
}

} // namespace vxn::gui
