#include "gui/window/listcommands.h"

#include "gui/copylist/copylistmodel.h"
#include "gui/dialogs/prompt.h"
#include "gui/window/mainmenus.h"

namespace vxn::gui {

bool ListCommands::clearList(CopyListModel& model, Prompt& prompt, QWidget* parent) {
    if (!mayForget(model.pendingCount(), prompt, parent, MainMenus::tr("Clear List")))
        return false;
    model.clear();
    return true;
}

int ListCommands::removeSelected(CopyListModel& model, Prompt& prompt, QWidget* parent) {
    if (!mayForget(model.checkedPendingCount(), prompt, parent, MainMenus::tr("Remove Selected")))
        return 0;
    return model.removeChecked();
}

QString ListCommands::forgetQuestion(int pending) {
    // The English text has its own sentence for one copy; the other message is a plural one, so a
    // language whose forms differ from English (one form for 0 and 1) still gets its own.
    if (pending == 1)
        return tr(
            "1 pending copy will be forgotten; its partial file stays on disk. Remove it from the list?");
    return tr(
        "%n pending copies will be forgotten; their partial files stay on disk. Remove them from the list?",
        nullptr, pending);
}

bool ListCommands::mayForget(int pending, Prompt& prompt, QWidget* parent, const QString& title) {
    if (pending <= 0)
        return true;
    // No is the default: a started copy is not lost to a key pressed by habit.
    return prompt.askYesNo(parent, title, forgetQuestion(pending), false);
}

} // namespace vxn::gui
