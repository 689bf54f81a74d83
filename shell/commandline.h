#pragma once

#include <QByteArrayList>
#include <QString>
#include <QStringList>

namespace vxn::shell {

// What the program's arguments ask for. Two forms are understood:
//  - a Send To start: an argument "+st" (any letter case) among paths, as the Send To desktop entry
//    passes them ("vxn +st %F"); every argument not starting with '+' is a path;
//  - a start with the path of a partial file ending in ".vx" (any letter case): its pending copy
//    goes to the top of the list.
// Anything else is ignored.
//
// The system hands the arguments over already split, each path whole with its blanks, quotes and
// non-ASCII letters, so nothing here splits or unquotes them again. Paths are kept as the bytes the
// system gave: a file name need not be valid UTF-8, and only its exact bytes name the file.
struct CommandLine {
    bool startedFromSendTo = false;
    QByteArrayList sendToPaths; // in command-line order; empty arguments are dropped
    QByteArray partialArgument; // the ".vx" path, empty when none was given

    // `arguments` without the program's own path, as the bytes of argv. Relative paths are taken
    // against `currentFolder`, so that what is recorded in the journal still names the same file at
    // the next start.
    static CommandLine parse(const QByteArrayList& arguments, const QByteArray& currentFolder);
    // The same for arguments given as text (their bytes are the system's encoding of the text).
    static CommandLine parse(const QStringList& arguments, const QString& currentFolder);
    // The process's current folder as the system names it (QDir::currentPath would decode it to text).
    static QByteArray currentFolder();
};

} // namespace vxn::shell
