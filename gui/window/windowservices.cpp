/*
 * Holds the launcher and dialog runner that the window's commands use, plus the program folder.
 * Each pointer starts at an owned default that a caller can replace. The folder comes from
 * applicationDirPath at construction, which needs the application object to exist first.
 */
#include "gui/window/windowservices.h"

#include "gui/dialogs/modaldialogrunner.h"
#include "platform/systemlauncher.h"

#include <QCoreApplication>

namespace vxn::gui {

WindowServices::WindowServices(QObject* parent)
    : QObject(parent), m_ownLauncher(std::make_unique<platform::SystemLauncher>()),
      m_ownDialogs(std::make_unique<ModalDialogRunner>()), m_launcher(m_ownLauncher.get()),
      m_dialogs(m_ownDialogs.get()), m_programFolder(QCoreApplication::applicationDirPath()) {}

WindowServices::~WindowServices() = default;

void WindowServices::setLauncher(platform::Launcher* launcher) {
    // Null falls back to the owned default, so launcher() never dereferences null.
    m_launcher = launcher ? launcher : m_ownLauncher.get();
}

void WindowServices::setDialogs(DialogRunner* dialogs) {
    m_dialogs = dialogs ? dialogs : m_ownDialogs.get();
}

void WindowServices::setProgramFolder(const QString& folder) {
    m_programFolder = folder;
}

} // namespace vxn::gui
