#pragma once

#include "gui/dialogs/prompt.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace vxn::gui {

// Answers the window's input boxes from a script: each question takes the next answer (an empty
// answer is Cancel); with no answer left it accepts the default. Every question is recorded.
// Yes/No questions are answered and recorded the same way, from their own lists.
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

    bool askYesNo(QWidget*, const QString& title, const QString& question, bool defaultYes) override {
        yesNoQuestions.append({title, question, defaultYes ? QStringLiteral("Yes") : QStringLiteral("No")});
        if (whileAsking)
            whileAsking();
        return yesNoAnswers.isEmpty() ? defaultYes : yesNoAnswers.takeFirst();
    }

    QStringList answers;
    QList<Question> questions;
    QList<bool> yesNoAnswers;
    // Each with the default answer ("Yes" or "No") as its defaultText.
    QList<Question> yesNoQuestions;
    // Runs while the box would be open, to look at the window at that moment.
    std::function<void()> whileAsking;
};

} // namespace vxn::gui
