/*
 * Builds the start-up ProgramInfo from a ShellEnvironment: file and folder names from programPath,
 * the version text and the journal path. The data folder is created when missing, with owner-only
 * permissions, and the journal goes there when it is a folder, otherwise into the program's
 * folder.
 */
#include "platform/programinfo.h"

#include "platform/shellenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vxn::platform {

QString ProgramInfo::formatVersion(int major, int minor) {
    QString minorText = QString::number(minor);
    // Minor 5 becomes "05"; 12 stays "12".
    if (minorText.size() == 1)
        minorText.prepend(QLatin1Char('0'));
    return QString::number(major) + QLatin1Char('.') + minorText;
}

ProgramInfo ProgramInfo::fix(const ShellEnvironment& env) {
    ProgramInfo info;
    const QFileInfo program(env.programPath);
    info.exeFileName = program.fileName();
    info.programFolder = program.absolutePath();
    // absolutePath ends in '/' only for the root, which is then kept as "/".
    info.appFolder = info.programFolder.endsWith(QLatin1Char('/')) ? info.programFolder
                                                                   : info.programFolder + QLatin1Char('/');
    info.versionText = formatVersion();

    const QString data = env.dataFolder();
    // Permissions are set only on a folder this call created; an existing folder is left as it is.
    if (!QFileInfo::exists(data) && QDir().mkpath(data)) // the list of pending copies is private
        QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // An empty or unusable data folder puts the journal in appFolder.
    if (!data.isEmpty() && QFileInfo(data).isDir())
        info.journalPath = data + QStringLiteral("/transact.vxn");
    else
        info.journalPath = info.appFolder + QStringLiteral("transact.vxn");
    return info;
}

} // namespace vxn::platform
