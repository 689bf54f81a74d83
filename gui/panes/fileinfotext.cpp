/*
 * Builds the strings that the file pane's menu and information message show about one file. Each
 * function is static and stands alone: it takes plain values, returns text and keeps no state.
 */
#include "gui/panes/fileinfotext.h"

#include "engine/io/paths.h"

#include <QLocale>

namespace vxn::gui {

QString FileInfoText::groupedSize(std::int64_t size) {
    const QString digits = QString::number(size);
    QString grouped;
    int end = int(digits.size());
    // At most three groups are split off, from the right. For 1234567, end goes 7, 4, 1 and gives
    // "1 234 567". For 13 digits, as 1234567890123, end stops at 4 and gives "1234 567 890 123".
    for (int groups = 0; groups < 3 && end > 3; ++groups, end -= 3)
        grouped.prepend(QLatin1Char(' ') + digits.mid(end - 3, 3));
    return digits.left(end) + grouped;
}

QString FileInfoText::folderText(const QString& folder) {
    if (folder.size() <= kFolderTextLength)
        return folder;
    // Keeps the end of the path, the part nearest the folder itself, so a cut result is 43
    // characters long.
    return QStringLiteral("...") + folder.right(kFolderTextLength);
}

QString FileInfoText::fullPath(const QString& folder, const QString& name) {
    return QString::fromStdString(vxn::WithTrailingSlash(folder.toStdString())) + name;
}

QString FileInfoText::information(const QString& fullPath, std::int64_t size, const QDateTime& modified) {
    return tr("%1\n\nSize: %2 bytes\n\nDate: %3")
        .arg(fullPath, QString::number(size), QLocale::system().toString(modified, QLocale::ShortFormat));
}

QString FileInfoText::caption(const QString& text) {
    QString escaped = text;
    // replace works in place on the local copy, so the caller's text is left as it was.
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace vxn::gui
