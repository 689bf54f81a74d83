#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <cstdint>

namespace vxn::gui {

// The texts the file pane's pop-up menu and the file information message show about one file.
class FileInfoText {
    Q_DECLARE_TR_FUNCTIONS(FileInfoText)

  public:
    // Folders longer than this are cut from the left in the menu.
    static constexpr int kFolderTextLength = 40;

    // A size with blanks between groups of digits, as the format "# ### ### ##0" lays it out: up to
    // three groups of three counted from the right, all remaining digits in one group in front.
    static QString groupedSize(std::int64_t size);
    // The folder whole, or "..." and its last 40 characters when it is longer than that.
    static QString folderText(const QString& folder);
    // The folder with a separator added when it lacks one, followed by the file name.
    static QString fullPath(const QString& folder, const QString& name);
    // The body of the "File information" message.
    static QString information(const QString& fullPath, std::int64_t size, const QDateTime& modified);
    // Text shown literally as a menu caption: "&" would otherwise make the next letter an access key.
    static QString caption(const QString& text);
};

} // namespace vxn::gui
