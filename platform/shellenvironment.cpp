#include "platform/shellenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace vxn::platform {

namespace {

// The base-directory rule says a relative $XDG_CONFIG_HOME or $XDG_DATA_HOME is to be ignored, which
// QStandardPaths leaves to its caller: a journal kept relative to whatever the working folder happens
// to be would be lost. Dropping such a value makes Qt, and every program started from here, use the
// default under the home folder.
void DropRelativeBaseFolders() {
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty() && !QDir::isAbsolutePath(value))
            qunsetenv(variable);
    }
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
    DropRelativeBaseFolders();
    env.configHome = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    env.dataHome = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return env;
}

} // namespace vxn::platform
