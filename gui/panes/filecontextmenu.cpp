#include "gui/panes/filecontextmenu.h"

#include "engine/io/fileaccess.h"
#include "gui/dialogs/dialogrunner.h"
#include "gui/panes/fileinfotext.h"
#include "gui/panes/filepane.h"
#include "gui/window/mainwindow.h"
#include "gui/window/windowservices.h"
#include "platform/shellrun.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QUrl>

namespace vxn::gui {

FileContextMenu::FileContextMenu(MainWindow* window, WindowServices* services)
    : QObject(window), m_window(window), m_services(services) {
    const MainMenus& m = window->menus();
    window->filePane()->viewport()->installEventFilter(this);
    connect(m.fileInformation, &QAction::triggered, this, &FileContextMenu::showFileInformation);
    connect(m.filePaneInformation, &QAction::triggered, this, &FileContextMenu::showFileInformation);
    for (QAction* open : {m.filePaneOpen, m.filePaneOpenFolder})
        connect(open, &QAction::triggered, this, [this, open] {
            platform::ShellRun(m_services->launcher(), platform::LocalTarget(open->data().toString()));
        });
}

bool FileContextMenu::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::RightButton)
            break;
        // The right button never reaches the pane: the press opens the menu, the rest is swallowed
        // so that the pane's own selection rules do not run a second time.
        if (event->type() == QEvent::MouseButtonPress)
            rightClick(mouse->position().toPoint(), mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::ContextMenu:
        // The menu has already opened on the press.
        return static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FileContextMenu::rightClick(const QPoint& viewportPos, const QPoint& globalPos) {
    // Without a current entry only a click on an entry counts: the click below makes it current. A
    // click on the empty part of a pane that has no current entry (an empty pane) does nothing.
    const FilePane* pane = m_window->filePane();
    if (pane->listIndex() < 0 && !pane->indexAt(viewportPos).isValid())
        return;
    // The entry under the pointer becomes current and its selection changes exactly as a left click
    // there would change it; the menu is then about that entry.
    leftClick(viewportPos, globalPos);
    fillMenu();
    m_window->menus().filePaneMenu->popup(globalPos);
}

void FileContextMenu::leftClick(const QPoint& viewportPos, const QPoint& globalPos) {
    QWidget* viewport = m_window->filePane()->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, viewportPos, globalPos, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, viewportPos, globalPos, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &release);
}

void FileContextMenu::fillMenu() {
    const MainMenus& m = m_window->menus();
    const FilePane* pane = m_window->filePane();
    const QString name = pane->fileName();
    const QString folder = pane->path();
    const QString fullPath = FileInfoText::fullPath(folder, name);

    const std::int64_t size = vxn::SizeOfFile(fullPath.toStdString());
    m.filePaneInformation->setText(
        FileInfoText::caption(tr("%1 - %2 bytes").arg(name, FileInfoText::groupedSize(size))));
    m.filePaneOpen->setData(fullPath);
    m.filePaneOpen->setText(FileInfoText::caption(tr("Open: %1").arg(name)));
    m.filePaneOpenFolder->setData(folder);
    m.filePaneOpenFolder->setText(
        FileInfoText::caption(tr("Open folder: %1").arg(FileInfoText::folderText(folder))));
    m.filePaneInformation->setVisible(!name.isEmpty());
    m.filePaneOpen->setVisible(!name.isEmpty());
}

void FileContextMenu::showFileInformation() {
    if (m_window->isDockMode())
        return;
    FilePane* pane = m_window->filePane();
    const QString name = pane->fileName();
    if (name.isEmpty())
        return;
    const QString fullPath = FileInfoText::fullPath(pane->path(), name);
    pane->setFocus();

    // The message must not end up behind an always-on-top window.
    m_window->setAlwaysOnTop(platform::OnTop::Never);
    const QFileInfo info(fullPath);
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    if (modified.isValid())
        m_services->dialogs().message(
            m_window, QMessageBox::Information, tr("File information"),
            FileInfoText::information(fullPath, vxn::SizeOfFile(fullPath.toStdString()), modified));
    else
        m_services->dialogs().message(m_window, QMessageBox::Critical, tr("File information"),
                                      tr("Can't get file information"));
    m_window->setAlwaysOnTop(platform::OnTop::AsOption);
}

} // namespace vxn::gui
