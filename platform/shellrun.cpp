#include "platform/shellrun.h"

#include "platform/launcher.h"

#include <QDir>
#include <QUrl>

namespace vxn::platform {

int ShellRun(Launcher& launcher, const QUrl& target) {
    return launcher.openUrl(target) ? kShellRunSucceeded : kShellRunFailed;
}

QUrl LocalTarget(const QString& path) {
    // Never parsed as an address: a file named "http:x" or "mailto:y" stays a file.
    return QUrl::fromLocalFile(QDir::isRelativePath(path) ? QDir::current().absoluteFilePath(path) : path);
}

} // namespace vxn::platform
