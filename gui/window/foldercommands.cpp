#include "gui/window/foldercommands.h"

#include "engine/io/paths.h"
#include "gui/dialogs/changedirectorydialog.h"
#include "gui/dialogs/dialogrunner.h"
#include "gui/panes/driveselector.h"
#include "gui/window/mainwindow.h"
#include "gui/window/windowservices.h"
#include "platform/shellrun.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QToolButton>
#include <QUrl>

namespace vxn::gui {

FolderCommands::FolderCommands(MainWindow* window, WindowServices* services)
    : QObject(window), m_window(window), m_services(services) {
    connect(window->browseIcon(), &QToolButton::clicked, this, &FolderCommands::selectFolder);
    connect(window->openFolderIcon(), &QToolButton::clicked, this, &FolderCommands::openTargetFolder);
    connect(window->menus().changeDirectory, &QAction::triggered, this, &FolderCommands::changeDirectory);
}

QString FolderCommands::resolveTypedFolder(const QString& current, const QString& typed) {
    if (typed.isEmpty())
        return QString();
    QString path = typed;
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    else if (QDir::isRelativePath(path))
        path = QDir(current).filePath(path);
    return QDir::cleanPath(path);
}

void FolderCommands::selectFolder() {
    const QString start = m_window->targetFolder();
    if (start.trimmed().isEmpty())
        return;
    const QString chosen =
        m_services->dialogs().chooseFolder(m_window, tr("Select a folder"), start).trimmed();
    if (!chosen.isEmpty())
        m_window->setTargetFolder(chosen);
}

void FolderCommands::openTargetFolder() {
    const std::string folder = vxn::WithTrailingSlash(m_window->targetFolder().toStdString());
    platform::ShellRun(m_services->launcher(), platform::LocalTarget(QString::fromStdString(folder)));
}

void FolderCommands::changeDirectory() {
    // The dialog must not end up behind an always-on-top window.
    m_window->setAlwaysOnTop(platform::OnTop::Never);
    {
        ChangeDirectoryDialog dialog(
            [this](const QString& typed) {
                // A folder that cannot be listed leaves the pane where it was, without a message.
                const QString folder = resolveTypedFolder(m_window->folder(), typed);
                if (!folder.isEmpty())
                    m_window->setFolder(folder);
            },
            m_window);
        m_services->dialogs().exec(dialog);
    }
    // The drive selector shows the drive of the folder now in the pane, which may be a drive that
    // was mounted while the dialog was open.
    m_window->driveSelector()->refresh();
    m_window->setDrive(m_window->folder());
    m_window->setAlwaysOnTop(platform::OnTop::AsOption);
}

} // namespace vxn::gui
