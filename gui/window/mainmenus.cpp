#include "gui/window/mainmenus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace vxn::gui {

namespace {

QString Plain(const QString& caption) {
    QString text = caption;
    return text.remove(QLatin1Char('&')).remove(QStringLiteral("..."));
}

QMenu* NewMenu(QWidget* parent, const QString& caption, const char* name) {
    auto* menu = new QMenu(caption, parent);
    menu->setObjectName(QLatin1String(name));
    menu->setAccessibleName(Plain(caption).isEmpty() ? QLatin1String(name) : Plain(caption) + " menu");
    menu->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Action"));
    return menu;
}

QAction* NewAction(QMenu* menu, const QString& caption, const char* name, const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    // Menu entries have no accessible name of their own; their caption is read out, so the tip
    // carries the same words for tools that read it.
    action->setStatusTip(Plain(caption));
    return action;
}

QAction* NewCheckable(QMenu* menu, const QString& caption, const char* name) {
    QAction* action = NewAction(menu, caption, name);
    action->setCheckable(true);
    return action;
}

} // namespace

MainMenus MainMenus::build(QMainWindow* window) {
    MainMenus m;
    QMenuBar* bar = window->menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    bar->setAccessibleName(QStringLiteral("Menu bar"));

    m.mnuFile = NewMenu(window, QStringLiteral("&File"), "mnuFile");
    m.mnuCD = NewAction(m.mnuFile, QStringLiteral("Change &directory..."), "mnuCD",
                        QKeySequence(Qt::CTRL | Qt::Key_D));
    m.mnuND = NewAction(m.mnuFile, QStringLiteral("Map &network drive..."), "mnuND",
                        QKeySequence(Qt::CTRL | Qt::Key_N));
    m.mnuUND = NewAction(m.mnuFile, QStringLiteral("D&isconnect network drive..."), "mnuUND");
    m.mnuFile->addSeparator();
    m.mnuQ = NewAction(m.mnuFile, QStringLiteral("E&xit"), "mnuQ");
    bar->addMenu(m.mnuFile);

    m.mnuAct = NewMenu(window, QStringLiteral("&Actions"), "mnuAct");
    m.mnuDock = NewAction(m.mnuAct, QStringLiteral("Switch to Dock Mode"), "mnuDock",
                          QKeySequence(Qt::CTRL | Qt::Key_Q));
    m.mnuAct->addSeparator();
    m.mnuSL = NewAction(m.mnuAct, QStringLiteral("&Set speed limit..."), "mnuSL");
    m.mnuAct->addSeparator();
    m.mnuS1 = NewAction(m.mnuAct, QStringLiteral("&Select files by pattern"), "mnuS1");
    m.mnuS2 = NewAction(m.mnuAct, QStringLiteral("&Deselect files by pattern"), "mnuS2");
    m.mnuS3 = NewAction(m.mnuAct, QStringLiteral("&Invert selection"), "mnuS3");
    m.mnuDele =
        NewAction(m.mnuAct, QStringLiteral("Delete &from list"), "mnuDele", QKeySequence(Qt::Key_Delete));
    m.mnuDele->setEnabled(false);
    // Enabled while the list holds copies that continue into a target of their own.
    m.mnuPending = NewAction(m.mnuAct, QStringLiteral("Check &Pending Copies"), "mnuPending");
    m.mnuPending->setEnabled(false);
    m.mnuAct->addSeparator();
    m.mnuRef = NewAction(m.mnuAct, QStringLiteral("&Refresh"), "mnuRef", QKeySequence(Qt::CTRL | Qt::Key_R));
    m.mnuRep = NewAction(m.mnuAct, QStringLiteral("&View report"), "mnuRep");
    m.mnuFI = NewAction(m.mnuAct, QStringLiteral("&File information"), "mnuFI", QKeySequence(Qt::Key_F3));
    m.mnuAct->addSeparator();
    m.mnuAdv = NewMenu(m.mnuAct, QStringLiteral("&Advanced"), "mnuAdv");
    m.mnuMo1 = NewAction(m.mnuAdv, QStringLiteral("&Copy Part of File..."), "mnuMo1");
    m.mnuAct->addMenu(m.mnuAdv);
    bar->addMenu(m.mnuAct);

    m.mnuOpt = NewMenu(window, QStringLiteral("&Options"), "mnuOpt");
    m.mnuOp1 = NewCheckable(m.mnuOpt, QStringLiteral("&Minimize to tray"), "mnuOp1");
    m.mnuOp3 = NewCheckable(m.mnuOpt, QStringLiteral("Always on &Top"), "mnuOp3");
    m.mnuDEE = NewCheckable(m.mnuOpt, QStringLiteral("Don't ignore errors"), "mnuDEE");
    m.mnuOpAdv = NewMenu(m.mnuOpt, QStringLiteral("&Advanced"), "mnuOpAdv");
    m.mnuOp2 = NewCheckable(m.mnuOpAdv, QStringLiteral("Autostart &copying from SendTo"), "mnuOp2");
    m.mnuOp4 = NewCheckable(m.mnuOpAdv, QStringLiteral("&Autoclose after Autostart"), "mnuOp4");
    m.mnuOp6 = NewCheckable(m.mnuOpAdv, QStringLiteral("Show &hidden and system files"), "mnuOp6");
    m.mnuST = NewCheckable(m.mnuOpAdv, QStringLiteral("&Show 'Send To' icon"), "mnuST");
    m.mnuLDM = NewCheckable(m.mnuOpAdv, QStringLiteral("&Lock Dock Mode"), "mnuLDM");
    m.mnuOpMap = NewCheckable(m.mnuOpAdv, QStringLiteral("Write &Damage Maps"), "mnuOpMap");
    m.mnuOpVerify = NewCheckable(m.mnuOpAdv, QStringLiteral("&Verify After Copy"), "mnuOpVerify");
    m.mnuOpSafeNames =
        NewCheckable(m.mnuOpAdv, QStringLiteral("Safe &Names on FAT and NTFS"), "mnuOpSafeNames");
    m.mnuDA = NewMenu(m.mnuOpAdv, QStringLiteral("&Default action"), "mnuDA");
    m.mnuo5[0] = NewCheckable(m.mnuDA, QStringLiteral("&Ask"), "mnuo5_0");
    m.mnuo5[1] = m.mnuDA->addSeparator();
    m.mnuo5[1]->setObjectName(QStringLiteral("mnuo5_1"));
    m.mnuo5[2] = NewCheckable(m.mnuDA, QStringLiteral("&Rewrite"), "mnuo5_2");
    m.mnuo5[3] = NewCheckable(m.mnuDA, QStringLiteral("&Resume"), "mnuo5_3");
    m.mnuo5[4] = NewCheckable(m.mnuDA, QStringLiteral("&Skip"), "mnuo5_4");
    m.mnuOpAdv->addMenu(m.mnuDA);
    m.mnuWait = NewMenu(m.mnuOpAdv, QStringLiteral("&Wait for a network source"), "mnuWait");
    const char* const waitNames[] = {"mnuWaitFor_0", "mnuWaitFor_1", "mnuWaitFor_2", "mnuWaitFor_3"};
    const QString waitTexts[] = {QStringLiteral("&Don't wait"), QStringLiteral("&1 minute"),
                                 QStringLiteral("1&0 minutes"), QStringLiteral("1 &hour")};
    for (std::size_t i = 0; i < m.mnuWaitFor.size(); ++i)
        m.mnuWaitFor[i] = NewCheckable(m.mnuWait, waitTexts[i], waitNames[i]);
    m.mnuOpAdv->addMenu(m.mnuWait);
    m.mnuOpt->addMenu(m.mnuOpAdv);
    bar->addMenu(m.mnuOpt);

    m.mnuHelp = NewMenu(window, QStringLiteral("&Help"), "mnuHelp");
    m.mnuHlp = NewAction(m.mnuHelp, QStringLiteral("&Help"), "mnuHlp", QKeySequence(Qt::Key_F1));
    m.mnuHelp->addSeparator();
    m.mnuAbout = NewAction(m.mnuHelp, QStringLiteral("&About..."), "mnuAbout");
    bar->addMenu(m.mnuHelp);

    m.mnuIndicSL = bar->addAction(QStringLiteral("Speed Limit"));
    m.mnuIndicSL->setObjectName(QStringLiteral("mnuIndicSL"));
    m.mnuIndicSL->setVisible(false);

    m.mnuNBL = NewMenu(window, QString(), "mnuNBL");
    m.mnuNBL->setAccessibleName(QStringLiteral("Block size menu"));
    static const char* const kSizes[] = {"Nothing, thanks!", "512", "1024", "4096", "8192", "16384", "32768"};
    for (std::size_t i = 0; i < m.mnuNN.size(); ++i) {
        const QByteArray name = "mnuNN_" + QByteArray::number(qulonglong(i));
        m.mnuNN[i] = NewAction(m.mnuNBL, QLatin1String(kSizes[i]), name.constData());
    }
    m.mnuSNN = NewAction(m.mnuNBL, QStringLiteral("Save 512 as default"), "mnuSNN");

    m.mnuC = NewMenu(window, QString(), "mnuC");
    m.mnuC->setAccessibleName(QStringLiteral("Copy list menu"));
    m.mnuCL = NewAction(m.mnuC, QStringLiteral("Clear List"), "mnuCL");
    m.mnuRC = NewAction(m.mnuC, QStringLiteral("Remove Selected"), "mnuRC");
    m.mnuSBP = NewAction(m.mnuC, QStringLiteral("Select by Pattern"), "mnuSBP");
    m.mnuDBP = NewAction(m.mnuC, QStringLiteral("Deselect by Pattern"), "mnuDBP");

    m.mnuC2 = NewMenu(window, QString(), "mnuC2");
    m.mnuC2->setAccessibleName(QStringLiteral("File menu"));
    m.mnuC21 = NewAction(m.mnuC2, QString(), "mnuC21");
    m.mnuC22 = NewAction(m.mnuC2, QString(), "mnuC22");
    m.mnuC23 = NewAction(m.mnuC2, QString(), "mnuC23");
    return m;
}

} // namespace vxn::gui
