#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace vxn::gui {

// Runs file-system calls about a path that may never answer (a dead network mount, a hung FUSE
// file system) away from the window's thread. Each call runs on a thread of its own; the caller
// waits a short while for the answer, which is all a healthy disk needs, and otherwise goes on
// without it. An answer that comes later is handed to `late` on the probe's thread, unless the probe
// is gone by then. While a call for a key has not answered, no second call for that key starts, so
// a hung mount ties up one thread, not one per look.
class PathProbe : public QObject {
    Q_OBJECT

  public:
    using Work = std::function<QVariant()>;
    using Late = std::function<void(const QVariant&)>;

    // How long a look at a pane's folder may hold up the window before it goes on without it.
    static constexpr int kAnswerMs = 500;

    explicit PathProbe(QObject* parent = nullptr);

    // `work`'s answer when it comes within `waitMs` (0: never wait), else nothing. `work` must not
    // touch objects of the caller's thread: it runs on another one and may outlive them.
    std::optional<QVariant> run(const QString& key, Work work, int waitMs, Late late = {});
    // A call for `key` has not answered yet.
    bool busy(const QString& key) const { return m_busy.contains(key); }

  private:
    QSet<QString> m_busy;
};

} // namespace vxn::gui
