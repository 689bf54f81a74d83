#include "gui/window/launchercommands.h"

#include "gui/dialogs/aboutdialog.h"
#include "gui/dialogs/dialogrunner.h"
#include "gui/dialogs/disconnectdrivedialog.h"
#include "gui/dialogs/mapdrivedialog.h"
#include "gui/panes/driveselector.h"
#include "gui/panes/fileinfotext.h"
#include "gui/panes/filepane.h"
#include "gui/window/mainwindow.h"
#include "gui/window/windowservices.h"
#include "platform/launcher.h"
#include "platform/programinfo.h"
#include "platform/shellrun.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace vxn::gui {

namespace {

const QString kHelpFile = QStringLiteral("vxn.html");
const QString kPartCopier = QStringLiteral("resizer");
// ShellRun's results from here up mean the desktop took the request.
constexpr int kShellTookIt = 32;

} // namespace

LauncherCommands::LauncherCommands(MainWindow* window, WindowServices* services)
    : QObject(window), m_window(window), m_services(services) {
    const MainMenus& m = window->menus();
    connect(m.helpContents, &QAction::triggered, this, &LauncherCommands::openHelp);
    connect(m.copyPartOfFile, &QAction::triggered, this, &LauncherCommands::copyPartOfFile);
    connect(m.mapNetworkDrive, &QAction::triggered, this, &LauncherCommands::mapNetworkDrive);
    connect(m.disconnectNetworkDrive, &QAction::triggered, this, &LauncherCommands::disconnectNetworkDrive);
    connect(m.about, &QAction::triggered, this, &LauncherCommands::showAbout);
}

QString LauncherCommands::findHelpFile(const QString& programFolder) {
    const QDir folder(programFolder);
    for (const QString& candidate :
         {folder.filePath(kHelpFile), folder.filePath(QStringLiteral("../share/vexanor/") + kHelpFile)}) {
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                  QStringLiteral("vexanor/") + kHelpFile);
}

QString LauncherCommands::helpNotOpenedText(const QString& helpFile) {
    return tr("The manual could not be opened: no web browser or viewer for it was found.\n\n"
              "You can open it yourself from\n%1")
        .arg(QDir::toNativeSeparators(helpFile));
}

void LauncherCommands::openHelp() {
    // Without a help file nothing happens: there is nothing the user could do about it here.
    const QString help = findHelpFile(m_services->programFolder());
    if (help.isEmpty())
        return;
    // A desktop with nothing to show HTML would otherwise swallow F1 without a word; the path lets
    // the user open the manual some other way.
    if (platform::ShellRun(m_services->launcher(), platform::LocalTarget(help)) < kShellTookIt)
        m_services->dialogs().message(m_window, QMessageBox::Information, tr("Help"),
                                      helpNotOpenedText(help));
}

void LauncherCommands::copyPartOfFile() {
    // With no file selected the part copier gets the folder with its trailing separator and says
    // "no file". The path is one argument: blanks and quotes in it reach the part copier unchanged.
    const FilePane* pane = m_window->filePane();
    const QString path = FileInfoText::fullPath(pane->path(), pane->fileName());
    const QString program = QDir(m_services->programFolder()).filePath(kPartCopier);
    if (!m_services->launcher().startDetached(program, {path}))
        m_services->dialogs().message(m_window, QMessageBox::Critical, tr("Error"),
                                      tr("Module Resizer not found"));
}

void LauncherCommands::mapNetworkDrive() {
    // The dialog must not end up behind an always-on-top window.
    m_window->setAlwaysOnTop(platform::OnTop::Never);
    {
        MapDriveDialog dialog(m_services->launcher(), m_services->dialogs(), m_window);
        m_services->dialogs().exec(dialog);
    }
    m_window->setAlwaysOnTop(platform::OnTop::AsOption);
    m_window->driveSelector()->refresh();
}

void LauncherCommands::disconnectNetworkDrive() {
    m_window->setAlwaysOnTop(platform::OnTop::Never);
    {
        DisconnectDriveDialog dialog(m_services->launcher(), m_services->dialogs(), m_window);
        m_services->dialogs().exec(dialog);
    }
    m_window->setAlwaysOnTop(platform::OnTop::AsOption);
    m_window->driveSelector()->refresh();
}

void LauncherCommands::showAbout() {
    m_window->setAlwaysOnTop(platform::OnTop::Never);
    {
        AboutDialog about(m_services->launcher(), m_services->dialogs(),
                          platform::ProgramInfo::formatVersion(), m_window);
        m_services->dialogs().exec(about);
    }
    m_window->setAlwaysOnTop(platform::OnTop::AsOption);
}

} // namespace vxn::gui
