#include "gui/copylist/patternselection.h"

#include "gui/copylist/patternmatcher.h"

namespace vxn::gui {

QString PatternSelection::promptText(const QString& message) {
    // The spacing inside the lines lines up the explanations in the input box; keep it as it is.
    static const char* const kHelp[] = {
        "Characters in pattern:",
        "",
        "?   Any single character.",
        "*   Zero or more characters.",
        "#   Any single digit (0\u20139).",
        "[charlist]  Any single character in charlist.",
        "[!charlist] Any single character not in charlist.",
    };
    QString text = message + QStringLiteral("\n\n");
    for (const char* line : kHelp)
        text += QString::fromUtf8(line) + QLatin1Char('\n');
    return text;
}

QList<int> PatternSelection::matchingRows(const QStringList& texts, const QString& pattern) {
    QList<int> rows;
    const PatternMatcher matcher(pattern);
    if (!matcher.isValid())
        return rows;
    for (int i = 0; i < texts.size(); ++i)
        if (matcher.matches(texts[i]))
            rows.append(i);
    return rows;
}

} // namespace vxn::gui
