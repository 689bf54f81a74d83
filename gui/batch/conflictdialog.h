#pragma once

#include "engine/copy/copyhost.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace vxn::gui {

// The conflict dialog: a file of the target's name (or its partial file) is already there. Shows
// the source and the existing file, each with its size (bytes and a readable form) and
// modification date, and whether the existing one is a complete file or an unfinished copy; offers
// Rewrite, Resume and Skip, once or for all remaining files of the batch. Long paths are elided in
// the middle so the file name stays visible; the full path is the label's tool tip. The dialog
// grows to fit, within its screen. Skip, the answer that changes nothing on disk, has the focus
// and is the default button; closing the dialog without an answer skips too. When the existing
// file cannot be resumed (the question says why), it shows the reason and Resume is off.
class ConflictDialog : public QDialog {
    Q_OBJECT

  public:
    ConflictDialog(const vxn::ConflictQuestion& question, QWidget* owner);

    // The answer chosen; Skip while no button was pressed.
    vxn::ConflictAnswer answer() const { return m_answer; }

    // "4.8 MB", or "size unknown" for a negative size.
    static QString readableSize(std::int64_t bytes);
    // "modified " and the locale's short date and time, or "date unknown" for a negative time.
    static QString modifiedText(std::int64_t secondsSinceEpoch);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QPushButton* addButton(const char* name, const QString& caption, vxn::ConflictDecision decision,
                           vxn::ApplyToAllChoice all);
    // Keeps the dialog inside the available area of its screen.
    void fitOnScreen();

    vxn::ConflictAnswer m_answer;
};

} // namespace vxn::gui
