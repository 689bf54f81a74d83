#include "gui/dialogs/dialogprompt.h"

#include <QInputDialog>

namespace vxn::gui {

QString DialogPrompt::getText(QWidget* parent, const QString& title, const QString& label,
                              const QString& defaultText) {
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, defaultText, &ok);
    return ok ? text : QString();
}

} // namespace vxn::gui
