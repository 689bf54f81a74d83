/*
 * Builds the main window's menu bar and three pop-up menus in one pass and returns every menu and
 * action in a MainMenus value, so other classes connect to the fields instead of searching for
 * them. Small helpers give each menu and action an object name, an accessible name or status tip
 * made from its caption, and an optional shortcut. Menus are created as Qt children of the window
 * or of their parent menu, so Qt deletes them with it, and each is added to the bar or parent menu
 * after its entries. The block-size, copy-list and file-pane menus are never put on the bar.
 */
#include "gui/window/mainmenus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace vxn::gui {

namespace {

QString Plain(const QString& caption) {
    QString text = caption;
    // Strips mnemonic ampersands and the ellipsis so text read aloud is plain: "Change
    // &directory..." becomes "Change directory". Every ampersand goes, so a literal "&&" loses
    // both.
    return text.remove(QLatin1Char('&')).remove(QStringLiteral("..."));
}

QMenu* NewMenu(QWidget* parent, const QString& caption, const char* name) {
    auto* menu = new QMenu(caption, parent);
    menu->setObjectName(QLatin1String(name));
    // A menu without a caption falls back to its object name, such as "mnuNBL"; build then sets a
    // readable name for those menus itself.
    menu->setAccessibleName(Plain(caption).isEmpty() ? QLatin1String(name)
                                                     : MainMenus::tr("%1 menu").arg(Plain(caption)));
    // The menu's own action gets the menu's name plus "Action", e.g. "mnuFileAction", so it can be
    // told apart from the menu.
    menu->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Action"));
    return menu;
}

QAction* NewAction(QMenu* menu, const QString& caption, const char* name, const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    // The default empty key sequence leaves the action without a shortcut.
    action->setShortcut(shortcut);
    // Menu entries have no accessible name of their own; their caption is read out, so the tip
    // carries the same words for tools that read it.
    action->setStatusTip(Plain(caption));
    return action;
}

QAction* NewCheckable(QMenu* menu, const QString& caption, const char* name) {
    QAction* action = NewAction(menu, caption, name);
    // Nothing here groups checkable actions, so the one-of-many sets below (default action, wait,
    // retry passes) get no exclusivity from this code; whoever sets their checks must keep only
    // one on.
    action->setCheckable(true);
    return action;
}

} // namespace

MainMenus MainMenus::build(QMainWindow* window) {
    MainMenus m;
    QMenuBar* bar = window->menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    bar->setAccessibleName(tr("Menu bar"));

    m.fileMenu = NewMenu(window, tr("&File"), "mnuFile");
    m.changeDirectory =
        NewAction(m.fileMenu, tr("Change &directory..."), "mnuCD", QKeySequence(Qt::CTRL | Qt::Key_D));
    m.mapNetworkDrive =
        NewAction(m.fileMenu, tr("Map &network drive..."), "mnuND", QKeySequence(Qt::CTRL | Qt::Key_N));
    m.disconnectNetworkDrive = NewAction(m.fileMenu, tr("D&isconnect network drive..."), "mnuUND");
    m.fileMenu->addSeparator();
    m.exitProgram = NewAction(m.fileMenu, tr("E&xit"), "mnuQ");
    bar->addMenu(m.fileMenu);

    m.actionsMenu = NewMenu(window, tr("&Actions"), "mnuAct");
    m.switchDockMode =
        NewAction(m.actionsMenu, tr("Switch to Dock Mode"), "mnuDock", QKeySequence(Qt::CTRL | Qt::Key_Q));
    m.actionsMenu->addSeparator();
    m.setSpeedLimit = NewAction(m.actionsMenu, tr("&Set speed limit..."), "mnuSL");
    m.actionsMenu->addSeparator();
    m.selectByPattern = NewAction(m.actionsMenu, tr("&Select files by pattern"), "mnuS1");
    m.deselectByPattern = NewAction(m.actionsMenu, tr("&Deselect files by pattern"), "mnuS2");
    m.invertSelection = NewAction(m.actionsMenu, tr("&Invert selection"), "mnuS3");
    m.deleteFromList =
        NewAction(m.actionsMenu, tr("Delete &from list"), "mnuDele", QKeySequence(Qt::Key_Delete));
    // A disabled action does not fire its shortcut, so Delete does nothing through this entry
    // until it is enabled.
    m.deleteFromList->setEnabled(false);
    // Enabled while the list holds copies that continue into a target of their own.
    m.checkPendingCopies = NewAction(m.actionsMenu, tr("Check &Pending Copies"), "mnuPending");
    m.checkPendingCopies->setEnabled(false);
    m.actionsMenu->addSeparator();
    m.refresh = NewAction(m.actionsMenu, tr("&Refresh"), "mnuRef", QKeySequence(Qt::CTRL | Qt::Key_R));
    m.viewReport = NewAction(m.actionsMenu, tr("&View report"), "mnuRep");
    m.fileInformation = NewAction(m.actionsMenu, tr("&File information"), "mnuFI", QKeySequence(Qt::Key_F3));
    m.actionsMenu->addSeparator();
    // The Advanced submenu is a child of the Actions menu and is only attached after its three
    // entries exist.
    m.actionsAdvancedMenu = NewMenu(m.actionsMenu, tr("&Advanced"), "mnuAdv");
    m.copyPartOfFile = NewAction(m.actionsAdvancedMenu, tr("&Copy Part of File..."), "mnuMo1");
    m.retryDamagedAreas = NewAction(m.actionsAdvancedMenu, tr("&Retry damaged areas"), "mnuRetryDamage");
    m.fillDamagedAreas =
        NewAction(m.actionsAdvancedMenu, tr("&Fill damaged areas from another copy..."), "mnuFillDamage");
    m.actionsMenu->addMenu(m.actionsAdvancedMenu);
    bar->addMenu(m.actionsMenu);

    m.optionsMenu = NewMenu(window, tr("&Options"), "mnuOpt");
    m.minimizeToTray = NewCheckable(m.optionsMenu, tr("&Minimize to tray"), "mnuOp1");
    m.alwaysOnTop = NewCheckable(m.optionsMenu, tr("Always on &Top"), "mnuOp3");
    m.dontIgnoreErrors = NewCheckable(m.optionsMenu, tr("Don't ignore errors"), "mnuDEE");
    // A second menu also captioned "&Advanced"; its object name "mnuOpAdv" keeps it distinct from
    // "mnuAdv".
    m.optionsAdvancedMenu = NewMenu(m.optionsMenu, tr("&Advanced"), "mnuOpAdv");
    m.autostart = NewCheckable(m.optionsAdvancedMenu, tr("Autostart &copying from SendTo"), "mnuOp2");
    m.autoclose = NewCheckable(m.optionsAdvancedMenu, tr("&Autoclose after Autostart"), "mnuOp4");
    m.showHidden = NewCheckable(m.optionsAdvancedMenu, tr("Show &hidden and system files"), "mnuOp6");
    m.showSendToIcon = NewCheckable(m.optionsAdvancedMenu, tr("&Show 'Send To' icon"), "mnuST");
    m.lockDockMode = NewCheckable(m.optionsAdvancedMenu, tr("&Lock Dock Mode"), "mnuLDM");
    m.writeDamageMaps = NewCheckable(m.optionsAdvancedMenu, tr("Write &Damage Maps"), "mnuOpMap");
    m.verifyAfterCopy = NewCheckable(m.optionsAdvancedMenu, tr("&Verify After Copy"), "mnuOpVerify");
    m.safeNames = NewCheckable(m.optionsAdvancedMenu, tr("Safe &Names on FAT and NTFS"), "mnuOpSafeNames");
    m.keepAwake =
        NewCheckable(m.optionsAdvancedMenu, tr("&Keep the Computer Awake While Copying"), "mnuOpKeepAwake");
    m.notify = NewCheckable(m.optionsAdvancedMenu, tr("N&otify When the Window Is Behind"), "mnuOpNotify");
    m.defaultActionMenu = NewMenu(m.optionsAdvancedMenu, tr("&Default action"), "mnuDA");
    m.defaultActions[0] = NewCheckable(m.defaultActionMenu, tr("&Ask"), "mnuo5_0");
    // Slot 1 holds the separator, so the index of each entry matches its name's suffix: 0 Ask, 2
    // Rewrite, 3 Resume, 4 Skip.
    m.defaultActions[1] = m.defaultActionMenu->addSeparator();
    m.defaultActions[1]->setObjectName(QStringLiteral("mnuo5_1"));
    m.defaultActions[2] = NewCheckable(m.defaultActionMenu, tr("&Rewrite"), "mnuo5_2");
    m.defaultActions[3] = NewCheckable(m.defaultActionMenu, tr("&Resume"), "mnuo5_3");
    m.defaultActions[4] = NewCheckable(m.defaultActionMenu, tr("&Skip"), "mnuo5_4");
    m.optionsAdvancedMenu->addMenu(m.defaultActionMenu);
    m.waitForSourceMenu = NewMenu(m.optionsAdvancedMenu, tr("&Wait for a network source"), "mnuWait");
    // The loop bound is waitForSource's size, so these name and caption arrays must have at least
    // that many entries; each index pairs a name with a caption.
    const char* const waitNames[] = {"mnuWaitFor_0", "mnuWaitFor_1", "mnuWaitFor_2", "mnuWaitFor_3"};
    const QString waitTexts[] = {tr("&Don't wait"), tr("&1 minute"), tr("1&0 minutes"), tr("1 &hour")};
    for (std::size_t i = 0; i < m.waitForSource.size(); ++i)
        m.waitForSource[i] = NewCheckable(m.waitForSourceMenu, waitTexts[i], waitNames[i]);
    m.optionsAdvancedMenu->addMenu(m.waitForSourceMenu);
    m.retryPassesMenu = NewMenu(m.optionsAdvancedMenu, tr("&Retry unreadable sectors"), "mnuRetry");
    // Same pairing rule for the retry entries: these arrays must be no shorter than retryPasses.
    const char* const retryNames[] = {"mnuRetry_0", "mnuRetry_1", "mnuRetry_2", "mnuRetry_3"};
    const QString retryTexts[] = {tr("&Never"), tr("&Once"), tr("&3 times"), tr("1&0 times")};
    for (std::size_t i = 0; i < m.retryPasses.size(); ++i)
        m.retryPasses[i] = NewCheckable(m.retryPassesMenu, retryTexts[i], retryNames[i]);
    m.optionsAdvancedMenu->addMenu(m.retryPassesMenu);
    m.optionsMenu->addMenu(m.optionsAdvancedMenu);
    bar->addMenu(m.optionsMenu);

    m.helpMenu = NewMenu(window, tr("&Help"), "mnuHelp");
    m.helpContents = NewAction(m.helpMenu, tr("&Help"), "mnuHlp", QKeySequence(Qt::Key_F1));
    m.helpMenu->addSeparator();
    m.about = NewAction(m.helpMenu, tr("&About..."), "mnuAbout");
    bar->addMenu(m.helpMenu);

    // A caption-only action on the bar itself, created hidden so the bar shows no speed-limit mark
    // by default.
    m.speedLimitIndicator = bar->addAction(tr("Speed Limit"));
    m.speedLimitIndicator->setObjectName(QStringLiteral("mnuIndicSL"));
    m.speedLimitIndicator->setVisible(false);

    m.blockSizeMenu = NewMenu(window, QString(), "mnuNBL");
    m.blockSizeMenu->setAccessibleName(tr("Block size menu"));
    // Six sizes; entry i of blockSizes takes kSizes[i - 1] for i from 1, so only positions 1 to 6
    // have a size.
    static const char* const kSizes[] = {"512", "1024", "4096", "8192", "16384", "32768"};
    for (std::size_t i = 0; i < m.blockSizes.size(); ++i) {
        const QByteArray name = "mnuNN_" + QByteArray::number(qulonglong(i));
        // Entry 0 is the "Nothing, thanks!" caption; e.g. i = 3 gets name "mnuNN_3" and caption
        // "4096".
        const QString caption = i == 0 ? tr("Nothing, thanks!") : QLatin1String(kSizes[i - 1]);
        m.blockSizes[i] = NewAction(m.blockSizeMenu, caption, name.constData());
    }
    // The caption starts with 512 filled in, giving "Save 512 as default".
    m.saveBlockSizeAsDefault = NewAction(m.blockSizeMenu, tr("Save %1 as default").arg(512), "mnuSNN");

    m.copyListMenu = NewMenu(window, QString(), "mnuC");
    m.copyListMenu->setAccessibleName(tr("Copy list menu"));
    m.clearList = NewAction(m.copyListMenu, tr("Clear List"), "mnuCL");
    m.removeSelected = NewAction(m.copyListMenu, tr("Remove Selected"), "mnuRC");
    m.listSelectByPattern = NewAction(m.copyListMenu, tr("Select by Pattern"), "mnuSBP");
    m.listDeselectByPattern = NewAction(m.copyListMenu, tr("Deselect by Pattern"), "mnuDBP");
    // The separator and the Pause entry both start hidden.
    m.pauseSeparator = m.copyListMenu->addSeparator();
    m.pauseSeparator->setVisible(false);
    m.pauseBatch = NewAction(m.copyListMenu, tr("&Pause"), "mnuPause");
    // Many laptop keyboards have no Pause key.
    m.pauseBatch->setShortcuts({QKeySequence(Qt::Key_Pause), QKeySequence(Qt::CTRL | Qt::Key_P)});
    // WindowShortcut lets Pause and Ctrl+P fire from any widget of the window, not only while the
    // menu is open.
    m.pauseBatch->setShortcutContext(Qt::WindowShortcut);
    m.pauseBatch->setVisible(false);
    // The window holds it too: its keys work while the list's menu is closed and the bar's menus
    // are off.
    window->addAction(m.pauseBatch);

    m.filePaneMenu = NewMenu(window, QString(), "mnuC2");
    m.filePaneMenu->setAccessibleName(tr("File menu"));
    // These three entries get no caption here, so their status tips are empty as well.
    m.filePaneInformation = NewAction(m.filePaneMenu, QString(), "mnuC21");
    m.filePaneOpen = NewAction(m.filePaneMenu, QString(), "mnuC22");
    m.filePaneOpenFolder = NewAction(m.filePaneMenu, QString(), "mnuC23");
    // The menus and actions belong to the window and its menus; the returned value holds plain
    // pointers to them.
    return m;
}

} // namespace vxn::gui
