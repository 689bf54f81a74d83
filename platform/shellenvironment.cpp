#include "platform/shellenvironment.h"

#include <QCoreApplication>
#include <QDir>

namespace vxn::platform {

namespace {

// An XDG base folder: the variable when it holds an absolute path (the XDG rule: relative ones are
// ignored), else the fallback under the home folder.
QString XdgFolder(const char* variable, const QString& home, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(home + QLatin1Char('/') + fallback);
}

} // namespace

QString ShellEnvironment::settingsFile() const {
    return configHome + QStringLiteral("/VxN/VxN.ini");
}

QString ShellEnvironment::dataFolder() const {
    return dataHome + QStringLiteral("/VxN");
}

QString ShellEnvironment::sendToFolder() const {
    return dataHome + QStringLiteral("/Thunar/sendto");
}

ShellEnvironment ShellEnvironment::fromSystem() {
    ShellEnvironment env;
    env.programPath = QCoreApplication::applicationFilePath();
    env.homeFolder = QDir::homePath();
    env.configHome = XdgFolder("XDG_CONFIG_HOME", env.homeFolder, QStringLiteral(".config"));
    env.dataHome = XdgFolder("XDG_DATA_HOME", env.homeFolder, QStringLiteral(".local/share"));
    return env;
}

} // namespace vxn::platform
