#pragma once

#include "platform/shellenvironment.h"

#include <QList>
#include <QString>

namespace vxn::platform {

// The Send To shortcut: the entries through which the common file managers hand selected files to
// the program as "vxn +st FILE...". Thunar's entry "Vexanor.desktop" in its Send To folder is the
// main one; Dolphin, GNOME Files, Nemo, Caja and the file-manager-actions readers (PCManFM-Qt) each
// get theirs beside it, made and removed with it. The files themselves are the only state: nothing
// about them is kept in the settings store.
class SendToShortcut {
  public:
    // One file of the set.
    struct Entry {
        QString path;            // full path
        QString text;            // contents
        bool executable = false; // scripts, and service menus that Plasma only trusts when executable
    };

    // The entries of the user in `env` (its data and configuration folders), starting
    // env.programPath; `iconPath`: the entries' icon (a file path or an icon name; may be empty).
    SendToShortcut(const ShellEnvironment& env, QString iconPath);

    // Thunar's entry: <dataHome>/Thunar/sendto/Vexanor.desktop, and its text.
    QString filePath() const;
    QString entryText() const;
    // Every entry, Thunar's first.
    QList<Entry> entries() const;

    // A regular file exists at filePath(): the check mark of the menu item.
    bool exists() const;
    // Writes every entry (creating their folders when missing), each replacing an older one
    // atomically. False when one could not be written; the others are written all the same.
    bool create() const;
    // Deletes every entry. False when none was there, or one could not be deleted.
    bool remove() const;

    // The Exec form of one argument: double-quoted, with '"', '`', '$' and '\' escaped inside the
    // quotes and '%' doubled, so that no path can change what the launcher runs.
    static QString quoteExecArgument(const QString& argument);
    // A value of string type in a desktop entry: '\', newline, tab and carriage return escaped, and a
    // leading blank written as "\s".
    static QString escapeValue(const QString& value);
    // One word for sh: single-quoted, each '\'' written as '\''.
    static QString quoteShellArgument(const QString& argument);

  private:
    QString thunarEntry(const QString& program) const;
    QString dolphinEntry(const QString& program) const;
    QString nemoEntry(const QString& program) const;
    QString fileManagerActionEntry(const QString& program) const;
    static QString scriptEntry(const QString& program);

    QString m_dataHome;
    QString m_configHome;
    QString m_thunarFolder;
    QString m_programPath;
    QString m_iconPath;
};

} // namespace vxn::platform
