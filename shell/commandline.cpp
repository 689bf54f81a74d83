#include "commandline.h"

#include <QDir>

namespace {

QString Absolute(const QString& path, const QString& currentFolder) {
    return QDir::isAbsolutePath(path) ? path : QDir(currentFolder).absoluteFilePath(path);
}

} // namespace

CommandLine CommandLine::Parse(const QStringList& arguments, const QString& currentFolder) {
    CommandLine c;
    for (const QString& a : arguments)
        if (a.compare(QStringLiteral("+st"), Qt::CaseInsensitive) == 0)
            c.startedFromSendTo = true;

    if (c.startedFromSendTo) {
        for (const QString& a : arguments) {
            // "+st" itself and any other '+' switch are skipped; the launcher never passes an empty
            // path, so an empty argument is dropped rather than listed.
            if (a.isEmpty() || a.startsWith(QLatin1Char('+')))
                continue;
            c.sendToPaths.append(Absolute(a, currentFolder));
        }
        return c;
    }

    // The whole command line names the partial file: an unquoted path with blanks typed in a terminal
    // arrives as several arguments and is joined back.
    const QString text = arguments.join(QLatin1Char(' ')).trimmed();
    if (text.endsWith(QStringLiteral(".vx"), Qt::CaseInsensitive))
        c.partialArgument = Absolute(text, currentFolder);
    return c;
}
