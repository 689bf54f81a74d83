#pragma once

#include <QString>

class QWidget;

namespace vxn::gui {

// The modal questions the window asks (pattern boxes, the speed limit, confirmations). The window
// asks through this interface so that tests can answer from a script.
class Prompt {
  public:
    virtual ~Prompt() = default;
    // Returns the typed text; Cancel gives an empty text.
    virtual QString getText(QWidget* parent, const QString& title, const QString& label,
                            const QString& defaultText) = 0;
    // A Yes/No question; returns true for Yes. `defaultYes` picks the button Enter presses.
    virtual bool askYesNo(QWidget* parent, const QString& title, const QString& question,
                          bool defaultYes) = 0;
};

} // namespace vxn::gui
