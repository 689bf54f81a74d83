#pragma once

#include "gui/dialogs/prompt.h"

namespace vxn::gui {

// The real prompt: a standard modal input box, a standard Yes/No message box.
class DialogPrompt : public Prompt {
  public:
    QString getText(QWidget* parent, const QString& title, const QString& label,
                    const QString& defaultText) override;
    bool askYesNo(QWidget* parent, const QString& title, const QString& question, bool defaultYes) override;
};

} // namespace vxn::gui
