#pragma once

#include <QString>

namespace vxn::platform {

// The Send To shortcut: a desktop entry "Vexanor.desktop" in Thunar's Send To folder that starts the
// program with "+st" and the sent files ("vxn +st %F"). The file itself is the only state: nothing
// about it is kept in the settings store.
class SendToShortcut {
  public:
    // `folder`: the Send To folder; `programPath`: the executable the entry starts; `iconPath`: the
    // entry's icon (a file path or an icon name; may be empty).
    SendToShortcut(QString folder, QString programPath, QString iconPath);

    // The entry's full path: <folder>/Vexanor.desktop.
    QString filePath() const;
    // The entry's text.
    QString entryText() const;

    // A regular file exists at filePath().
    bool exists() const;
    // Writes the entry (creating the folder when missing), replacing an older one atomically.
    // False when it could not be written.
    bool create() const;
    // Deletes the entry. False when it could not be deleted.
    bool remove() const;

    // The Exec form of one argument: double-quoted, with '"', '`', '$' and '\' escaped inside the
    // quotes and '%' doubled, so that no path can change what the launcher runs.
    static QString quoteExecArgument(const QString& argument);
    // A value of string type in a desktop entry: '\', newline, tab and carriage return escaped, and a
    // leading blank written as "\s".
    static QString escapeValue(const QString& value);

  private:
    QString m_folder;
    QString m_programPath;
    QString m_iconPath;
};

} // namespace vxn::platform
