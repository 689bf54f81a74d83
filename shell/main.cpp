#include "appshell.h"
#include "shellenvironment.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vexanor"));
    QApplication::setApplicationVersion(
        ProgramInfo::VersionText(VXN_VERSION_MAJOR, VXN_VERSION_MINOR));
    QApplication::setWindowIcon(AppShell::ProgramIcon());
    // The program ends when its main window closes, not when the last visible window goes: the main
    // window may be hidden in the tray while a message box closes.
    QApplication::setQuitOnLastWindowClosed(false);

    AppShell shell(ShellEnvironment::FromSystem(), QApplication::arguments().mid(1));
    // Queued, so that a window closed during the start (an autostarted batch) still ends the program
    // once the event loop runs.
    QObject::connect(&shell, &AppShell::ended, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    shell.start();
    return QApplication::exec();
}
