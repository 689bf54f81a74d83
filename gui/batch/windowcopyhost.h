#pragma once

#include "engine/copy/copyhost.h"

#include <QObject>
#include <QString>

#include <functional>
#include <mutex>
#include <string>

namespace vxn::gui {

class BatchWindow;
class CopyListModel;

// The engine's surroundings in the window. The copy of a file runs on a worker thread; every call
// that reaches a widget or the copy list is carried over to the window's thread, and the conflict
// question waits there for the user's answer. Entries are named by their ids, so an entry the user
// removed meanwhile is simply not found.
class WindowCopyHost : public vxn::CopyHost {
  public:
    using ConflictAsker = std::function<vxn::ConflictAnswer(const vxn::ConflictQuestion&)>;
    // Receives the tray tip on the window's thread.
    using TipHandler = std::function<void(const QString&)>;

    // Neither `window` nor `list` is owned; both live on the window's thread.
    WindowCopyHost(BatchWindow& window, CopyListModel& list, TipHandler showTip, ConflictAsker asker);

    void reportLine(const std::string& message, const std::string& line) override;
    void showStatus(const std::string& text) override;
    void setProgressVisible(bool visible) override;
    void setProgressWidth(std::int64_t pixels) override;
    void refreshTrayTip(const std::string& tip) override;
    vxn::ConflictAnswer askConflict(const vxn::ConflictQuestion& question) override;
    std::optional<vxn::ListEntry> firstCheckedEntry() override;
    void uncheckEntry(vxn::EntryId id) override;
    void removeEntry(vxn::EntryId id) override;
    void setEntryTarget(vxn::EntryId id, const std::string& target) override;
    std::int64_t checkedEntryCount() override;

    // The tip was set to something else (the batch ended): the next refresh is passed on whatever
    // it says.
    void forgetTrayTip();

  private:
    // Runs `work` on the window's thread: at once when already there, else queued behind what
    // the worker sent before, so the window sees the copy's steps in order.
    void onWindowThread(std::function<void()> work);

    BatchWindow* m_window;
    // The window as the receiver of the calls queued for its thread.
    QObject* m_windowObject;
    CopyListModel* m_list;
    TipHandler m_showTip;
    ConflictAsker m_asker;
    // The tip last passed on: a copy refreshes it at every checkpoint, but its text changes only
    // with the percentage, and each message to the window's thread wakes it.
    std::mutex m_tipMutex;
    std::string m_lastTip;
};

} // namespace vxn::gui
