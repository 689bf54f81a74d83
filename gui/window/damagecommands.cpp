/*
 * Runs the two damage-map repair commands of the Advanced menu. The constructor connects their
 * menu actions. Each command first collects the file pane's selected files that have a damage map
 * file beside them and, when none do, shows a message and stops. Retry hands
 * BatchController::repairCommand one request per copy with empty second-copy and source paths;
 * Fill takes only the first copy, finds its source from the map or asks for it, asks for another
 * copy and sends a single request of copy, other copy and source.
 */
#include "gui/window/damagecommands.h"

#include "engine/copy/damagemap.h"
#include "gui/batch/batchcontroller.h"
#include "gui/dialogs/dialogrunner.h"
#include "gui/panes/filepane.h"
#include "gui/window/mainwindow.h"
#include "gui/window/windowservices.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vxn::gui {

DamageCommands::DamageCommands(MainWindow* window, WindowServices* services)
    : QObject(window), m_window(window), m_services(services) {
    const MainMenus& m = window->menus();
    connect(m.retryDamagedAreas, &QAction::triggered, this, &DamageCommands::retryDamagedAreas);
    connect(m.fillDamagedAreas, &QAction::triggered, this, &DamageCommands::fillDamagedAreas);
}

QStringList DamageCommands::selectedDamagedCopies() const {
    const FilePane* pane = m_window->filePane();
    const QDir folder(pane->path());
    QStringList copies;
    // Rows are resolved against the pane's current folder, so each entry becomes a full path.
    for (const int row : pane->selectedRows()) {
        const QString path = folder.filePath(pane->list(row));
        // The path goes to the local 8-bit encoding for DamageMapPathOf and back; only a map that
        // exists as a regular file counts, so a folder of that name does not.
        if (QFileInfo(QFile::decodeName(DamageMapPathOf(QFile::encodeName(path).toStdString()).c_str()))
                .isFile())
            copies.append(path);
    }
    return copies;
}

bool DamageCommands::anySelected(const QStringList& copies, const QString& title) const {
    if (!copies.isEmpty())
        return true;
    // The message names the NAME.vxmap convention so the user knows what the selection must
    // include.
    m_services->dialogs().message(m_window, QMessageBox::Information, title,
                                  tr("No damaged copy is selected. Select copies that have a damage "
                                     "map (NAME.vxmap) beside them in the file list."));
    return false;
}

void DamageCommands::retryDamagedAreas() {
    const QStringList copies = selectedDamagedCopies();
    if (!anySelected(copies, tr("Retry damaged areas")))
        return;
    QList<BatchController::RepairRequest> requests;
    // Empty second-copy and source strings leave it to the batch to take the source the map names.
    for (const QString& copy : copies)
        requests.append({copy, QString(), QString()});
    m_window->batch()->repairCommand(requests);
}

void DamageCommands::fillDamagedAreas() {
    const QStringList copies = selectedDamagedCopies();
    if (!anySelected(copies, tr("Fill damaged areas")))
        return;
    // One copy at a time: each has its own second copy.
    const QString copy = copies.first();
    const QString name = QFileInfo(copy).fileName();
    const std::optional<MapFile> map = ReadDamageMap(DamageMapPathOf(QFile::encodeName(copy).toStdString()));
    // Empty when the map cannot be read or it names no source.
    QString source = map && map->source ? QFile::decodeName(map->source->c_str()) : QString();
    if (source.isEmpty()) {
        // A map of an older copy does not name its source: the user does.
        source = m_services->dialogs().chooseFile(m_window, tr("The file %1 was copied from").arg(name),
                                                  m_window->filePane()->path());
        // Cancelling the source dialog ends the command with nothing started.
        if (source.isEmpty())
            return;
    }
    const QString other = m_services->dialogs().chooseFile(m_window, tr("Another copy of %1").arg(name),
                                                           QFileInfo(source).absolutePath());
    // Cancelling here also starts nothing.
    if (other.isEmpty())
        return;
    // The request's fields are in the order copy, other copy, source.
    m_window->batch()->repairCommand({{copy, other, source}});
}

} // namespace vxn::gui
