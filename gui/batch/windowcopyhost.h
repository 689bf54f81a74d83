#pragma once

#include "engine/copy/copyhost.h"
#include "engine/queue/queueobserver.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vxn {
class CopyQueue;
}

namespace vxn::gui {

class BatchWindow;

// The engine's surroundings in the window. The copy of a file runs on a worker thread; every call
// that reaches a widget is carried over to the window's thread. The conflict question is opened there
// and answered later; the worker waits for the answer, never the window's thread. (The copy list
// follows the copy queue by itself.)
class WindowCopyHost : public vxn::CopyHost, private vxn::QueueObserver {
    Q_DECLARE_TR_FUNCTIONS(WindowCopyHost)

  public:
    // Opens the question on the window's thread and returns; `answered` is called there once, when
    // the user, a stop or the question's end has answered it.
    using ConflictAsker =
        std::function<void(const vxn::ConflictQuestion&, std::function<void(vxn::ConflictAnswer)> answered)>;
    // Receives the tray tip on the window's thread.
    using TipHandler = std::function<void(const QString&)>;

    // `window` is not owned; it lives on the window's thread. The tray tip follows the progress
    // `queue` tells.
    WindowCopyHost(BatchWindow& window, vxn::CopyQueue& queue, TipHandler showTip, ConflictAsker asker);
    ~WindowCopyHost() override;

    void reportLine(const std::string& message, const std::string& line) override;
    void showStatus(const std::string& text) override;
    void fileStarted() override;
    void fileRead() override;
    void fileEnded() override;
    void sourceWaiting(const std::string& name) override;
    vxn::ConflictAnswer askConflict(const vxn::ConflictQuestion& question) override;

    // The tip was set to something else (the batch ended): the next refresh is passed on whatever
    // it says, and the batch's overall part is gone.
    void forgetTrayTip();
    // The batch's overall part of the tray tip ("file 12 of 2,999 (15 %), 3 min left"), set by the
    // tick on the window's thread; the tip is passed on when its text changes.
    void setOverallTip(const std::string& overall);

    // While held, the status line belongs to the batch's 500 ms tick: the lines of each file
    // ("Please wait...", "name...", "File copied!") go to the report only. With many small files
    // they came so fast that the tick's progress was never seen. Window's thread only.
    void setStatusHeld(bool held) { *m_statusHeld = held; }
    bool statusHeld() const { return *m_statusHeld; }

    // Tray tips are cut at this many characters.
    static constexpr int kTrayTipLength = 63;
    // "path - N % - file 12 of 2,999 (15 %), 3 min left": the copy's own tip and the batch's part.
    // Where the two do not fit `maxLength`, the copy's tip loses characters from its middle (the
    // path's folders), so the file name, its percentage and the batch's part stay.
    static QString trayTip(const QString& fileTip, const QString& overall, int maxLength = kTrayTipLength);

  private:
    // "path - N %" at each checkpoint of a copy.
    void progressChanged(vxn::EntryId id, std::int64_t done, std::int64_t size) override;
    void entriesAdded(vxn::EntryId, const std::vector<vxn::QueueEntry>&) override {}
    void entriesRemoved(const std::vector<vxn::EntryId>&) override {}
    void entriesChanged(const std::vector<vxn::QueueEntry>&) override {}
    void queueCleared() override {}
    // The tray tip of the running copy.
    void refreshTrayTip(const std::string& tip);
    // The progress strip, shown or not, at `units`.
    void showStrip(bool visible, int units);

    // Runs `work` on the window's thread: at once when already there, else queued behind what
    // the worker sent before, so the window sees the copy's steps in order.
    void onWindowThread(std::function<void()> work);

    BatchWindow* m_window;
    vxn::CopyQueue& m_queue;
    // The window as the receiver of the calls queued for its thread.
    QObject* m_windowObject;
    TipHandler m_showTip;
    // Shared with the calls queued for the window's thread, which may outlive this host.
    std::shared_ptr<bool> m_statusHeld = std::make_shared<bool>(false);
    ConflictAsker m_asker;
    // The tip last passed on: a copy refreshes it at every checkpoint, but its text changes only
    // with the percentage, and each message to the window's thread wakes it.
    std::mutex m_tipMutex;
    std::string m_lastTip;
    std::string m_fileTip;    // what the copy said last: "path - N %"
    std::string m_overallTip; // what the tick said last
    void passTip();           // composes the tip and passes it on when it changed; m_tipMutex is held
};

} // namespace vxn::gui
