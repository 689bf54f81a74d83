#pragma once

#include <QCoreApplication>
#include <QString>

class QWidget;

namespace vxn::gui {

class CopyListModel;
class Prompt;

// "Clear List" and "Remove Selected". Both drop entries from the list and the journal; an entry
// whose copy has started (it has a target) is a pending copy that the journal then forgets, so
// when any are among what would go, the user is asked first (default No). Without pending
// entries the commands act at once, as they always did.
class ListCommands {
    Q_DECLARE_TR_FUNCTIONS(ListCommands)

  public:
    // Empties the list unless the user keeps the pending copies. Returns whether it was emptied.
    static bool clearList(CopyListModel& model, Prompt& prompt, QWidget* parent);
    // Removes the checked entries unless the user keeps the pending copies among them. Returns how
    // many were removed.
    static int removeSelected(CopyListModel& model, Prompt& prompt, QWidget* parent);

    // "3 pending copies will be forgotten; their partial files stay on disk. Remove them from the
    // list?" (one: "1 pending copy ... its partial file stays ... Remove it ...").
    static QString forgetQuestion(int pending);

  private:
    // True when nothing pending would be dropped, or the user answered Yes.
    static bool mayForget(int pending, Prompt& prompt, QWidget* parent, const QString& title);
};

} // namespace vxn::gui
