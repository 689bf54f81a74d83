#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

namespace vxn::gui {

// What the pattern commands share, apart from any widget: the text of their input box and the
// rows of a list whose texts match the answer.
class PatternSelection {
    Q_DECLARE_TR_FUNCTIONS(PatternSelection)

  public:
    // The message, a blank line, then the explanation of the pattern language.
    static QString promptText(const QString& message);
    // The rows whose text matches `pattern`, in ascending order. An empty or malformed pattern
    // matches nothing.
    static QList<int> matchingRows(const QStringList& texts, const QString& pattern);
};

} // namespace vxn::gui
