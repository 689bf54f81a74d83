#include "platform/sendtoshortcut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vxn::platform {

namespace {

const QString kMenuText = QStringLiteral("Send to Vexanor");
// The scripts' file name is what GNOME Files and Caja show in their Scripts menu.
const QString kScriptName = kMenuText;

// The Exec quoting of desktop entries: in double quotes, with '"', '`', '$' and '\\' escaped. A '%'
// would start a field code, so desktop entries double it; Nemo expands its own tokens and knows no
// "%%", so its entry leaves it single.
QString QuoteExec(const QString& argument, bool doublePercent) {
    QString quoted;
    quoted.reserve(argument.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (doublePercent && c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

// "Exec=" with the quoted program, then the Send To argument and the selected files. The value is
// unquoted by its string escapes first and then split by the launcher, so the quoted program path
// is escaped a second time.
QString ExecLine(const QString& quotedProgram) {
    return QStringLiteral("Exec=") + SendToShortcut::escapeValue(quotedProgram) + QStringLiteral(" +st %F\n");
}

bool WriteEntry(const SendToShortcut::Entry& entry) {
    if (!QDir().mkpath(QFileInfo(entry.path).path()))
        return false;
    QSaveFile file(entry.path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(entry.text.toUtf8());
    // Set on the temporary file, so the entry never appears without its permissions.
    if (entry.executable &&
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                             QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                             QFileDevice::ExeOther)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

SendToShortcut::SendToShortcut(const ShellEnvironment& env, QString iconPath)
    : m_dataHome(env.dataHome), m_configHome(env.configHome), m_thunarFolder(env.sendToFolder()),
      m_programPath(env.programPath), m_iconPath(std::move(iconPath)) {}

QString SendToShortcut::filePath() const {
    return QDir(m_thunarFolder).filePath(QStringLiteral("Vexanor.desktop"));
}

QString SendToShortcut::quoteExecArgument(const QString& argument) {
    return QuoteExec(argument, true);
}

QString SendToShortcut::escapeValue(const QString& value) {
    QString escaped;
    escaped.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            escaped += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            escaped += QStringLiteral("\\r");
        else if (c == QLatin1Char(' ') && i == 0) // a leading blank would be trimmed by readers
            escaped += QStringLiteral("\\s");
        else
            escaped += c;
    }
    return escaped;
}

QString SendToShortcut::quoteShellArgument(const QString& argument) {
    QString quoted = argument;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString SendToShortcut::entryText() const {
    return thunarEntry(QFileInfo(m_programPath).absoluteFilePath());
}

QString SendToShortcut::thunarEntry(const QString& program) const {
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Vexanor\n"
                                  "Comment=Send To Vexanor\n");
    text += ExecLine(quoteExecArgument(program));
    text += QStringLiteral("Path=") + escapeValue(QFileInfo(program).path()) + QLatin1Char('\n');
    if (!m_iconPath.isEmpty())
        text += QStringLiteral("Icon=") + escapeValue(m_iconPath) + QLatin1Char('\n');
    return text;
}

QString SendToShortcut::dolphinEntry(const QString& program) const {
    // A Plasma service menu. Every file type derives from application/octet-stream, so with
    // inode/directory it is offered for any selection.
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Service\n"
                                  "Name=Vexanor\n"
                                  "MimeType=application/octet-stream;inode/directory;\n"
                                  "Actions=sendToVexanor;\n"
                                  "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
                                  "\n"
                                  "[Desktop Action sendToVexanor]\n");
    text += QStringLiteral("Name=") + kMenuText + QLatin1Char('\n');
    if (!m_iconPath.isEmpty())
        text += QStringLiteral("Icon=") + escapeValue(m_iconPath) + QLatin1Char('\n');
    text += ExecLine(quoteExecArgument(program));
    return text;
}

QString SendToShortcut::nemoEntry(const QString& program) const {
    QString text = QStringLiteral("[Nemo Action]\n"
                                  "Active=true\n");
    text += QStringLiteral("Name=") + kMenuText + QLatin1Char('\n');
    text += QStringLiteral("Comment=Send To Vexanor\n");
    // Nemo puts the paths into the command line unquoted unless asked to, and then splits it.
    text += ExecLine(QuoteExec(program, false));
    text += QStringLiteral("Quote=double\n"
                           "Selection=notnone\n"
                           "Extensions=any;\n");
    // Nemo looks icons up by name in the theme; the program's icon file has the theme name as its
    // base name.
    if (!m_iconPath.isEmpty())
        text += QStringLiteral("Icon-Name=") + escapeValue(QFileInfo(m_iconPath).completeBaseName()) +
                QLatin1Char('\n');
    return text;
}

QString SendToShortcut::fileManagerActionEntry(const QString& program) const {
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Action\n");
    text += QStringLiteral("Name=") + kMenuText + QLatin1Char('\n');
    if (!m_iconPath.isEmpty())
        text += QStringLiteral("Icon=") + escapeValue(m_iconPath) + QLatin1Char('\n');
    text += QStringLiteral("Profiles=sendToVexanor;\n"
                           "\n"
                           "[X-Action-Profile sendToVexanor]\n");
    text += QStringLiteral("Name=") + kMenuText + QLatin1Char('\n');
    text += QStringLiteral("MimeTypes=all/all;\n"
                           "SelectionCount=>0\n");
    text += ExecLine(quoteExecArgument(program));
    return text;
}

QString SendToShortcut::scriptEntry(const QString& program) {
    // GNOME Files and Caja run the script in the current folder with the selected names as arguments,
    // relative to that folder when it is local. Each argument is made absolute and passed on as one
    // word: nothing is split or evaluated. The newline-separated *_SCRIPT_SELECTED_FILE_PATHS
    // variables are not used, as they cannot carry a name with a newline.
    return QStringLiteral("#!/bin/sh\n"
                          "# Hands the selected files to Vexanor.\n"
                          "dir=${PWD%/}\n"
                          "n=$#\n"
                          "while [ \"$n\" -gt 0 ]; do\n"
                          "    case $1 in\n"
                          "    /*) set -- \"$@\" \"$1\" ;;\n"
                          "    *) set -- \"$@\" \"$dir/$1\" ;;\n"
                          "    esac\n"
                          "    shift\n"
                          "    n=$((n - 1))\n"
                          "done\n"
                          "exec ") +
           quoteShellArgument(program) + QStringLiteral(" +st \"$@\"\n");
}

QList<SendToShortcut::Entry> SendToShortcut::entries() const {
    const QString program = QFileInfo(m_programPath).absoluteFilePath();
    const QDir data(m_dataHome);
    const QDir config(m_configHome);
    return {
        {filePath(), thunarEntry(program), false},
        // Plasma only runs service menus from the user's folder when they are executable.
        {data.filePath(QStringLiteral("kio/servicemenus/vexanor-sendto.desktop")), dolphinEntry(program),
         true},
        {data.filePath(QStringLiteral("nautilus/scripts/") + kScriptName), scriptEntry(program), true},
        {data.filePath(QStringLiteral("nemo/actions/vexanor-sendto.nemo_action")), nemoEntry(program), false},
        {config.filePath(QStringLiteral("caja/scripts/") + kScriptName), scriptEntry(program), true},
        {data.filePath(QStringLiteral("file-manager/actions/vexanor-sendto.desktop")),
         fileManagerActionEntry(program), false},
    };
}

bool SendToShortcut::exists() const {
    const QFileInfo info(filePath());
    return info.exists() && info.isFile();
}

bool SendToShortcut::create() const {
    if (m_programPath.isEmpty() || m_dataHome.isEmpty() || m_configHome.isEmpty())
        return false;
    bool written = true;
    for (const Entry& entry : entries())
        written = WriteEntry(entry) && written;
    return written;
}

bool SendToShortcut::remove() const {
    bool removedAny = false;
    bool failed = false;
    for (const Entry& entry : entries()) {
        QFile file(entry.path);
        if (file.remove())
            removedAny = true;
        else if (QFileInfo(entry.path).isFile() || QFileInfo(entry.path).isSymLink())
            failed = true;
    }
    return removedAny && !failed;
}

} // namespace vxn::platform
