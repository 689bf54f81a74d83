#include "platform/sendtoshortcut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vxn::platform {

SendToShortcut::SendToShortcut(QString folder, QString programPath, QString iconPath)
    : m_folder(std::move(folder)), m_programPath(std::move(programPath)), m_iconPath(std::move(iconPath)) {}

QString SendToShortcut::filePath() const {
    return QDir(m_folder).filePath(QStringLiteral("Vexanor.desktop"));
}

QString SendToShortcut::quoteExecArgument(const QString& argument) {
    QString quoted;
    quoted.reserve(argument.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        // A '%' would start a field code; "%%" is a literal one.
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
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

QString SendToShortcut::entryText() const {
    const QFileInfo program(m_programPath);
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Vexanor\n"
                                  "Comment=Send To Vexanor\n");
    // The Exec value is unquoted by its string escapes first and then split by the launcher, so the
    // quoted program path is escaped a second time.
    text += QStringLiteral("Exec=") + escapeValue(quoteExecArgument(program.absoluteFilePath())) +
            QStringLiteral(" +st %F\n");
    text += QStringLiteral("Path=") + escapeValue(program.absolutePath()) + QLatin1Char('\n');
    if (!m_iconPath.isEmpty())
        text += QStringLiteral("Icon=") + escapeValue(m_iconPath) + QLatin1Char('\n');
    return text;
}

bool SendToShortcut::exists() const {
    const QFileInfo info(filePath());
    return info.exists() && info.isFile();
}

bool SendToShortcut::create() const {
    if (m_programPath.isEmpty() || m_folder.isEmpty())
        return false;
    if (!QDir().mkpath(m_folder))
        return false;
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(entryText().toUtf8());
    return file.commit();
}

bool SendToShortcut::remove() const {
    return QFile::remove(filePath());
}

} // namespace vxn::platform
