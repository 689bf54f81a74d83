#pragma once

#include <QString>

class QWidget;

namespace vxn::gui {

// The modal text question the window asks (pattern boxes and later the speed limit). The window
// asks through this interface so that tests can answer from a script.
class Prompt {
  public:
    virtual ~Prompt() = default;
    // Returns the typed text; Cancel gives an empty text.
    virtual QString getText(QWidget* parent, const QString& title, const QString& label,
                            const QString& defaultText) = 0;
};

} // namespace vxn::gui
