#include "shell/commandline.h"

#include <QDir>
#include <QFile>

#include <filesystem>

namespace vxn::shell {

namespace {

QByteArray Absolute(const QByteArray& path, const QByteArray& currentFolder) {
    if (path.startsWith('/'))
        return path;
    return currentFolder.endsWith('/') ? currentFolder + path : currentFolder + '/' + path;
}

} // namespace

CommandLine CommandLine::parse(const QByteArrayList& arguments, const QByteArray& currentFolder) {
    CommandLine c;
    for (const QByteArray& a : arguments)
        if (a.toLower() == "+st")
            c.startedFromSendTo = true;

    if (c.startedFromSendTo) {
        for (const QByteArray& a : arguments) {
            // "+st" itself and any other '+' switch are skipped; the launcher never passes an empty
            // path, so an empty argument is dropped rather than listed.
            if (a.isEmpty() || a.startsWith('+'))
                continue;
            c.sendToPaths.append(Absolute(a, currentFolder));
        }
        return c;
    }

    // The whole command line names the partial file: an unquoted path with blanks typed in a terminal
    // arrives as several arguments and is joined back.
    const QByteArray text = arguments.join(' ').trimmed();
    if (text.toLower().endsWith(".vx"))
        c.partialArgument = Absolute(text, currentFolder);
    return c;
}

CommandLine CommandLine::parse(const QStringList& arguments, const QString& currentFolder) {
    QByteArrayList bytes;
    bytes.reserve(arguments.size());
    for (const QString& a : arguments)
        bytes.append(QFile::encodeName(a));
    return parse(bytes, QFile::encodeName(currentFolder));
}

QByteArray CommandLine::currentFolder() {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error)
        return QFile::encodeName(QDir::currentPath());
    return QByteArray::fromStdString(current.native());
}

} // namespace vxn::shell
