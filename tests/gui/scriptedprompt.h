#pragma once

#include "gui/dialogs/prompt.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace vxn::gui {

// Answers the window's input boxes from a script: each question takes the next answer (an empty
// answer is Cancel); with no answer left it accepts the default. Every question is recorded.
class ScriptedPrompt : public Prompt {
  public:
    struct Question {
        QString title;
        QString label;
        QString defaultText;
    };

    QString getText(QWidget*, const QString& title, const QString& label,
                    const QString& defaultText) override {
        questions.append({title, label, defaultText});
        if (whileAsking)
            whileAsking();
        return answers.isEmpty() ? defaultText : answers.takeFirst();
    }

    QStringList answers;
    QList<Question> questions;
    // Runs while the box would be open, to look at the window at that moment.
    std::function<void()> whileAsking;
};

} // namespace vxn::gui
