#pragma once

#include "engine/copy/copyhost.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace vxn::gui {

// The conflict dialog: a file of the target's name (or its partial file) is already there. Shows
// the source and the partial file with their sizes and offers Rewrite, Resume and Skip, once or
// for all remaining files of the batch. Closing it without an answer skips the file. When the
// existing file cannot be resumed (the question says why), it shows the reason and Resume is off.
class ConflictDialog : public QDialog {
    Q_OBJECT

  public:
    ConflictDialog(const vxn::ConflictQuestion& question, QWidget* owner);

    // The answer chosen; Skip while no button was pressed.
    vxn::ConflictAnswer answer() const { return m_answer; }

    // Shows the dialog modally and returns the answer.
    static vxn::ConflictAnswer ask(const vxn::ConflictQuestion& question, QWidget* owner);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QPushButton* addButton(const char* name, const QString& caption, vxn::ConflictDecision decision,
                           vxn::ApplyToAllChoice all, int x, int y);

    vxn::ConflictAnswer m_answer;
};

} // namespace vxn::gui
