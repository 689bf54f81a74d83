/*
 * Supplies the prompt text for the pattern commands and the indexes of the rows whose text matches
 * the answer. matchingRows compiles the pattern once and tests each text in list order, so the
 * indexes come out in ascending order.
 */
#include "gui/copylist/patternselection.h"

#include "gui/copylist/patternmatcher.h"

namespace vxn::gui {

QString PatternSelection::promptText(const QString& message) {
    // The spacing inside the lines lines up the explanations in the input box; keep it as it is.
    static const char* const kHelp[] = {
        QT_TRANSLATE_NOOP("PatternSelection", "?   Any single character."),
        QT_TRANSLATE_NOOP("PatternSelection", "*   Zero or more characters."),
        QT_TRANSLATE_NOOP("PatternSelection", "#   Any single digit (0–9)."),
        QT_TRANSLATE_NOOP("PatternSelection", "[charlist]  Any single character in charlist."),
        QT_TRANSLATE_NOOP("PatternSelection", "[!charlist] Any single character not in charlist."),
    };
    QString text = message + QStringLiteral("\n\n") + tr("Characters in pattern:") + QStringLiteral("\n\n");
    // QT_TRANSLATE_NOOP only marks the help lines for extraction. tr() looks each one up at run
    // time under the same "PatternSelection" context, so the language in force at the call is
    // used.
    for (const char* line : kHelp)
        text += tr(line) + QLatin1Char('\n');
    return text;
}

QList<int> PatternSelection::matchingRows(const QStringList& texts, const QString& pattern) {
    QList<int> rows;
    const PatternMatcher matcher(pattern);
    // An invalid pattern returns the empty list before any text is tested.
    if (!matcher.isValid())
        return rows;
    for (int i = 0; i < texts.size(); ++i)
        if (matcher.matches(texts[i]))
            rows.append(i);
    return rows;
}

} // namespace vxn::gui
