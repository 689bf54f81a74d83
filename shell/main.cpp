#include "platform/shellenvironment.h"
#include "shell/appshell.h"
#include "shell/singleinstance.h"
#include "shell/translations.h"

#include <QApplication>
#include <QIcon>
#include <QSystemTrayIcon>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vexanor"));
    QApplication::setApplicationVersion(vxn::platform::ProgramInfo::formatVersion());
    // The window's language follows the system's.
    const vxn::shell::Translations translations;
    QApplication::setWindowIcon(vxn::shell::AppShell::programIcon());
    // The program ends when its main window closes, not when the last visible window goes: the main
    // window may be hidden in the tray while a message box closes.
    QApplication::setQuitOnLastWindowClosed(false);

    // The paths as the bytes the system passed (QApplication has taken its own options out of argv):
    // QApplication::arguments() would decode them to text and lose a name that is not UTF-8.
    QByteArrayList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));

    // A vxn that already runs takes the command line over, and this start ends; else this one
    // listens for later starts. A running vxn that does not answer is not waited for.
    vxn::shell::SingleInstance instance(vxn::shell::SingleInstance::runtimeFolder());
    if (instance.claim({arguments, vxn::shell::CommandLine::currentFolder()}) ==
        vxn::shell::SingleInstance::Claim::HandedOver)
        return 0;

    vxn::platform::ShellEnvironment environment = vxn::platform::ShellEnvironment::fromSystem();
    environment.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    vxn::shell::AppShell shell(environment, arguments);
    // Queued, so that a window closed during the start (an autostarted batch) still ends the program
    // once the event loop runs.
    QObject::connect(
        &shell, &vxn::shell::AppShell::ended, &app,
        [&shell] {
            if (shell.copyAbandoned()) {
                // The copy's thread sits in a read the system never gives back and cannot be joined;
                // the journal, the completed files and the options are saved, so end here.
                std::fflush(nullptr);
                std::_Exit(shell.exitStatus());
            }
            QCoreApplication::exit(shell.exitStatus());
        },
        Qt::QueuedConnection);
    QObject::connect(&instance, &vxn::shell::SingleInstance::received, &shell,
                     [&shell](const vxn::shell::InstanceMessage& m) {
                         shell.receiveCommandLine(m.arguments, m.currentFolder);
                     });
    shell.start();
    return QApplication::exec();
}
