#include "gui/window/listcommands.h"

#include "gui/copylist/copylistmodel.h"
#include "gui/dialogs/prompt.h"

namespace vxn::gui {

bool ListCommands::clearList(CopyListModel& model, Prompt& prompt, QWidget* parent) {
    if (!mayForget(model.pendingCount(), prompt, parent, QStringLiteral("Clear List")))
        return false;
    model.clear();
    return true;
}

int ListCommands::removeSelected(CopyListModel& model, Prompt& prompt, QWidget* parent) {
    if (!mayForget(model.checkedPendingCount(), prompt, parent, QStringLiteral("Remove Selected")))
        return 0;
    return model.removeChecked();
}

QString ListCommands::forgetQuestion(int pending) {
    if (pending == 1)
        return QStringLiteral("1 pending copy will be forgotten; its partial file stays on disk. "
                              "Remove it from the list?");
    return QStringLiteral("%1 pending copies will be forgotten; their partial files stay on disk. "
                          "Remove them from the list?")
        .arg(pending);
}

bool ListCommands::mayForget(int pending, Prompt& prompt, QWidget* parent, const QString& title) {
    if (pending <= 0)
        return true;
    // No is the default: a started copy is not lost to a key pressed by habit.
    return prompt.askYesNo(parent, title, forgetQuestion(pending), false);
}

} // namespace vxn::gui
