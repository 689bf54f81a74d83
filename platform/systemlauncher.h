#pragma once

#include "platform/launcher.h"

namespace vxn::platform {

// The real launcher: QDesktopServices for addresses, QProcess with argument lists for programs.
// Nothing ever passes through a shell.
class SystemLauncher : public Launcher {
  public:
    bool openUrl(const QUrl& url) override;
    bool startDetached(const QString& program, const QStringList& arguments) override;
    RunResult run(const QString& program, const QStringList& arguments, int timeoutMs) override;
    QString findExecutable(const QString& name) override;
};

} // namespace vxn::platform
