/*
 * Checks the main window against a fixed layout and behaviour: control geometry, menu captions,
 * names and shortcuts, tab order, the Ctrl+Shift+S block-size pop-up and dock mode. It also covers
 * how the drive, folder and file panes follow one another, keys and clicks in the panes, the copy
 * triggers, the option commands and the always-on-top setting. Controls and actions are found by
 * object name through findChild, so the names in the tables are part of what is tested. The
 * WindowTest fixture supplies the window on drives A and B plus a missing C, a scripted prompt,
 * and helpers for the file pane and the copy list.
 */
#include "tests/gui/windowfixture.h"

#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

namespace vxn::gui {

namespace {

// findChild searches all descendants and returns the first with this object name, or null when
// there is none.
QWidget* Control(const MainWindow& w, const char* name) {
    return w.findChild<QWidget*>(QLatin1String(name));
}

QAction* Action(const MainWindow& w, const char* name) {
    return w.findChild<QAction*>(QLatin1String(name));
}

// Pop-up menus are top-level widgets of their own, so they are found through topLevelWidgets and
// not under the window; closing them means each chord starts with no menu shown.
void CloseMenus() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w))
            menu->close();
}

TEST_F(WindowTest, ControlsSitWhereTheLayoutPutsThemAndSayWhatTheyAre) {
    struct Case {
        const char* name;
        QRect geometry;
        bool visible;
    };
    // Geometry is in client-area coordinates. List1 covers the area of the three panes and is
    // hidden in standard mode. Label1 starts at x -18, partly outside the client area. Label3 lies
    // almost where Label2 is, and is hidden.
    const Case cases[] = {
        {"Drive1", {8, 8, 159, 21}, true},      {"Dir1", {8, 29, 159, 111}, true},
        {"File1", {176, 8, 169, 132}, true},    {"List1", {8, 8, 337, 137}, false},
        {"Label1", {-18, 160, 80, 17}, true},   {"Text1", {68, 159, 219, 18}, true},
        {"Image1", {292, 160, 16, 16}, true},   {"Image3", {313, 159, 16, 16}, true},
        {"Command1", {16, 192, 145, 25}, true}, {"Command2", {192, 192, 145, 25}, true},
        {"Label2", {25, 223, 302, 17}, true},   {"Label3", {26, 223, 300, 17}, false},
    };
    for (const Case& c : cases) {
        QWidget* w = Control(m_window, c.name);
        ASSERT_NE(w, nullptr) << c.name;
        // Every control must be a direct child of the client area, so its geometry is measured
        // from the client area's origin.
        EXPECT_EQ(w->parentWidget(), m_window.clientArea()) << c.name;
        EXPECT_EQ(w->geometry(), c.geometry) << c.name;
        EXPECT_EQ(w->isVisible(), c.visible) << c.name;
        EXPECT_FALSE(w->accessibleName().isEmpty()) << c.name;
    }
    EXPECT_EQ(m_window.objectName(), QStringLiteral("frmBC"));
    EXPECT_EQ(m_window.windowTitle(), QStringLiteral("Vexanor"));
    EXPECT_FALSE(m_window.accessibleName().isEmpty());
    EXPECT_EQ(m_window.clientArea()->size(), QSize(354, 244));
    // It starts at its smallest size and can grow from there.
    EXPECT_EQ(m_window.clientArea()->minimumSize(), QSize(354, 244));
    // Minimum below maximum in both directions means the window can be resized in both.
    EXPECT_LT(m_window.minimumWidth(), m_window.maximumWidth());
    EXPECT_LT(m_window.minimumHeight(), m_window.maximumHeight());
    EXPECT_TRUE(m_window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // The label sits over the progress strip.
    EXPECT_GT(m_window.clientArea()->children().indexOf(m_window.statusLine()),
              m_window.clientArea()->children().indexOf(m_window.progressStrip()));

    EXPECT_EQ(m_window.copyButton()->text(), QStringLiteral("Copy"));
    EXPECT_TRUE(m_window.copyButton()->font().bold());
    EXPECT_EQ(m_window.addButton()->text(), QStringLiteral("Add files to list"));
    EXPECT_EQ(m_window.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Copy to "));
    EXPECT_EQ(m_window.browseIcon()->toolTip(), QStringLiteral("Select a folder"));
    EXPECT_EQ(m_window.openFolderIcon()->toolTip(), QStringLiteral("Open folder with Explorer"));
    EXPECT_EQ(m_window.statusLine()->text(), QString());
    // The progress timer fires every 500 ms but is not running until something starts it.
    EXPECT_EQ(m_window.progressTimer()->interval(), 500);
    EXPECT_FALSE(m_window.progressTimer()->isActive());
}

TEST_F(WindowTest, MenusCarryTheirCaptionsShortcutsAndNames) {
    struct Case {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
    };
    // Each row pairs an object name with its caption ('&' marks the mnemonic) and its shortcut; an
    // empty QKeySequence means no shortcut is set.
    const Case cases[] = {
        {"mnuCD", "Change &directory...", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"mnuND", "Map &network drive...", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"mnuUND", "D&isconnect network drive...", {}},
        {"mnuQ", "E&xit", {}},
        {"mnuDock", "Switch to Dock Mode", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"mnuSL", "&Set speed limit...", {}},
        {"mnuS1", "&Select files by pattern", {}},
        {"mnuS2", "&Deselect files by pattern", {}},
        {"mnuS3", "&Invert selection", {}},
        {"mnuDele", "Delete &from list", QKeySequence(Qt::Key_Delete)},
        {"mnuRef", "&Refresh", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"mnuRep", "&View report", {}},
        {"mnuFI", "&File information", QKeySequence(Qt::Key_F3)},
        {"mnuMo1", "&Copy Part of File...", {}},
        {"mnuRetryDamage", "&Retry damaged areas", {}},
        {"mnuFillDamage", "&Fill damaged areas from another copy...", {}},
        {"mnuOp1", "&Minimize to tray", {}},
        {"mnuOp3", "Always on &Top", {}},
        {"mnuDEE", "Don't ignore errors", {}},
        {"mnuOp2", "Autostart &copying from SendTo", {}},
        {"mnuOp4", "&Autoclose after Autostart", {}},
        {"mnuOp6", "Show &hidden and system files", {}},
        {"mnuST", "&Show 'Send To' icon", {}},
        {"mnuLDM", "&Lock Dock Mode", {}},
        {"mnuo5_0", "&Ask", {}},
        {"mnuo5_2", "&Rewrite", {}},
        {"mnuo5_3", "&Resume", {}},
        {"mnuo5_4", "&Skip", {}},
        {"mnuHlp", "&Help", QKeySequence(Qt::Key_F1)},
        {"mnuAbout", "&About...", {}},
        {"mnuIndicSL", "Speed Limit", {}},
        {"mnuNN_0", "Nothing, thanks!", {}},
        {"mnuNN_1", "512", {}},
        {"mnuNN_6", "32768", {}},
        {"mnuSNN", "Save 512 as default", {}},
        {"mnuCL", "Clear List", {}},
        {"mnuRC", "Remove Selected", {}},
        {"mnuSBP", "Select by Pattern", {}},
        {"mnuDBP", "Deselect by Pattern", {}},
    };
    for (const Case& c : cases) {
        QAction* a = Action(m_window, c.name);
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(a->shortcut(), c.shortcut) << c.name;
    }

    // The bar holds the four menus and the hidden speed-limit indicator, in this order.
    QStringList bar;
    // Each entry on the menu bar is a menu's action, so its text is that menu's title.
    for (QAction* a : m_window.menuBar()->actions())
        bar.append(a->text());
    EXPECT_EQ(bar, (QStringList{"&File", "&Actions", "&Options", "&Help", "Speed Limit"}));
    EXPECT_FALSE(menus().speedLimitIndicator->isVisible());
    // The pop-ups are never on the bar; their entries are in order.
    for (QMenu* popup : {menus().blockSizeMenu, menus().copyListMenu, menus().filePaneMenu})
        EXPECT_FALSE(m_window.menuBar()->actions().contains(popup->menuAction()));
    QStringList popupCaptions;
    // Hidden actions are skipped, since Pause sits in this menu but stays hidden until a batch
    // runs.
    for (QAction* a : menus().copyListMenu->actions())
        if (a->isVisible())
            popupCaptions.append(a->text());
    EXPECT_EQ(popupCaptions,
              (QStringList{"Clear List", "Remove Selected", "Select by Pattern", "Deselect by Pattern"}));
    // Pause is there only while a batch runs; its keys work anywhere in the window.
    QAction* pause = menus().pauseBatch;
    // Pause is the last action of the list menu and also one of the window's own actions, with two
    // shortcuts: the Pause key and Ctrl+P.
    EXPECT_EQ(menus().copyListMenu->actions().last(), pause);
    EXPECT_EQ(pause->objectName(), QStringLiteral("mnuPause"));
    EXPECT_EQ(pause->text(), QStringLiteral("&Pause"));
    EXPECT_EQ(pause->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::Key_Pause), QKeySequence(Qt::CTRL | Qt::Key_P)}));
    EXPECT_TRUE(m_window.actions().contains(pause));
    QStringList sizes;
    for (QAction* a : menus().blockSizeMenu->actions())
        sizes.append(a->text());
    // The sizes run from "Nothing, thanks!" to 32768, followed by the save entry; mnuNN_1 is 512
    // and mnuNN_6 is 32768, so the suffix is the position among the size entries.
    EXPECT_EQ(sizes, (QStringList{"Nothing, thanks!", "512", "1024", "4096", "8192", "16384", "32768",
                                  "Save 512 as default"}));
    QStringList defaultActions;
    // Separators are written as "-", so the gap between Ask and the other three actions is part of
    // the expected list.
    for (QAction* a : menus().defaultActionMenu->actions())
        defaultActions.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(defaultActions, (QStringList{"&Ask", "-", "&Rewrite", "&Resume", "&Skip"}));
    EXPECT_FALSE(menus().deleteFromList->isEnabled()); // disabled until the list has the focus
}

TEST_F(WindowTest, TabOrderInBothModes) {
    // The walk records the focused widget's name and then presses Tab on it, steps times; the last
    // name shows where the cycle wraps round.
    auto walk = [&](int steps) {
        QStringList names;
        for (int i = 0; i < steps; ++i) {
            names.append(QApplication::focusWidget()->objectName());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        return names;
    };
    EXPECT_EQ(QApplication::focusWidget(), m_window.folderPane()); // first shown: the folder pane
    // Seven steps go round the whole cycle: Drive1 comes after Command2, and Dir1 follows again.
    EXPECT_EQ(walk(7), (QStringList{"Dir1", "File1", "Text1", "Command1", "Command2", "Drive1", "Dir1"}));

    // Switching to dock mode moves the focus to the copy list.
    m_window.setDockMode(true);
    EXPECT_EQ(QApplication::focusWidget(), m_window.copyListView());
    // Command2 is disabled and the panes hidden in dock mode.
    EXPECT_EQ(walk(4), (QStringList{"List1", "Text1", "Command1", "List1"}));
}

TEST_F(WindowTest, CtrlShiftSOpensTheBlockSizeMenuAtTheClientOriginFromEveryControl) {
    struct Chord {
        Qt::KeyboardModifiers modifiers;
        bool opens;
    };
    // Only Ctrl+Shift opens the menu, with or without the keypad flag; an added Alt, or Ctrl or
    // Shift alone, must not open it.
    const Chord chords[] = {
        {Qt::ControlModifier | Qt::ShiftModifier, true},
        {Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier, true},
        {Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, false},
        {Qt::ControlModifier, false},
        {Qt::ShiftModifier, false},
        {Qt::NoModifier, false},
    };
    // The menu must open at the client area's top-left corner in screen coordinates, whichever
    // control had the focus.
    const QPoint origin = m_window.clientArea()->mapToGlobal(QPoint(0, 0));
    for (bool dock : {false, true}) {
        m_window.setDockMode(dock);
        // These are the controls that can hold the focus in each mode: the panes and Command2 in
        // standard mode, the list in dock mode.
        QStringList controls = {"Text1", "Command1"};
        if (dock)
            controls << "List1";
        else
            controls << "Drive1"
                     << "Dir1"
                     << "File1"
                     << "Command2";
        for (const QString& name : controls) {
            // Control returns null for an unknown name; this loop relies on every name existing,
            // which the layout test checks.
            QWidget* control = Control(m_window, name.toLatin1().constData());
            for (const Chord& chord : chords) {
                // Each chord starts with the focus back on this control, since an opened menu may
                // have taken it.
                control->setFocus();
                QTest::keyClick(control, Qt::Key_S, chord.modifiers);
                EXPECT_EQ(menus().blockSizeMenu->isVisible(), chord.opens)
                    << name.toStdString() << " " << chord.modifiers;
                if (chord.opens) {
                    EXPECT_EQ(menus().blockSizeMenu->pos(), origin) << name.toStdString();
                }
                CloseMenus();
            }
        }
    }
}

TEST_F(WindowTest, DockModeSwitchesViewsCaptionsAndEnabledCommands) {
    QAction* dock = menus().switchDockMode;
    const QList<QAction*> paneCommands = {menus().selectByPattern, menus().deselectByPattern,
                                          menus().invertSelection, menus().fileInformation};
    // Ctrl+Q is pressed twice: the first press docks, the second goes back, and both states are
    // checked the same way.
    for (int press = 1; press <= 2; ++press) {
        QTest::keyClick(&m_window, Qt::Key_Q, Qt::ControlModifier);
        const bool docked = press == 1;
        EXPECT_EQ(m_window.isDockMode(), docked);
        EXPECT_EQ(m_window.copyListView()->isVisible(), docked);
        // The static_cast to QWidget* gives the braced list a single element type.
        for (QWidget* pane : {static_cast<QWidget*>(m_window.driveSelector()),
                              static_cast<QWidget*>(m_window.folderPane()), static_cast<QWidget*>(pane())})
            EXPECT_EQ(pane->isVisible(), !docked);
        EXPECT_EQ(dock->text(),
                  docked ? QStringLiteral("Switch to Standard Mode") : QStringLiteral("Switch to Dock Mode"));
        // The shortcut stays Ctrl+Q under both captions, so the same key switches both ways.
        EXPECT_EQ(dock->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        for (QAction* a : paneCommands)
            EXPECT_EQ(a->isEnabled(), !docked) << a->objectName().toStdString();
        EXPECT_EQ(m_window.addButton()->isEnabled(), !docked);
        // Focus goes to the list when docking, and back to the file pane when leaving dock mode.
        EXPECT_EQ(QApplication::focusWidget(),
                  docked ? static_cast<QWidget*>(m_window.copyListView()) : pane());
    }
}

TEST_F(WindowTest, DockableWhileHiddenDoesNotMoveTheFocus) {
    // Mode changes made while the window is hidden move no focus, and the standard panes show
    // again once the window is shown.
    m_window.hide();
    m_window.setDockMode(true);
    m_window.setDockMode(false);
    EXPECT_FALSE(m_window.isDockMode());
    EXPECT_FALSE(m_window.copyListView()->hasFocus());
    m_window.show();
    EXPECT_TRUE(m_window.folderPane()->isVisible());
}

TEST_F(WindowTest, DrivesFoldersAndFilesFollowEachOther) {
    // The fixture starts on drive A, whose root holds a.txt, b.txt and c.txt.
    EXPECT_EQ(m_window.folder(), m_driveA);
    EXPECT_EQ(pane()->path(), m_driveA);
    EXPECT_EQ(pane()->names(), (QStringList{"a.txt", "b.txt", "c.txt"}));

    ASSERT_TRUE(m_window.setFolder(m_driveA + "/sub"));
    EXPECT_EQ(pane()->names(), QStringList{"s1.txt"});

    // The user picks drive B in the selector, then A again: A comes back at the folder last shown.
    DriveSelector* drives = m_window.driveSelector();
    // The drive is chosen by its item data, the drive path; the selector's change is what moves
    // the window.
    drives->setCurrentIndex(drives->findData(m_driveB));
    EXPECT_EQ(m_window.folder(), m_driveB);
    EXPECT_EQ(pane()->names(), QStringList{"z.txt"});
    drives->setCurrentIndex(drives->findData(m_driveA));
    // Each drive remembers the last folder shown on it, so returning to A gives A/sub and not A's
    // root.
    EXPECT_EQ(m_window.folder(), m_driveA + "/sub");
    EXPECT_EQ(m_window.drive(), m_driveA);
}

TEST_F(WindowTest, ADriveThatIsNotReadyLeavesEverythingWhereItWas) {
    ASSERT_TRUE(m_window.setFolder(m_driveA + "/sub"));
    pane()->setToolTip(QStringLiteral("s1.txt"));
    DriveSelector* drives = m_window.driveSelector();
    drives->setCurrentIndex(drives->findData(m_driveC)); // missing: like an empty card reader
    // A drive that is not ready changes nothing: the folder, the file pane's path and the tooltip
    // set above all stay, since the tooltip is cleared only when the file pane's path changes.
    EXPECT_EQ(m_window.folder(), m_driveA + "/sub");
    EXPECT_EQ(pane()->path(), m_driveA + "/sub");
    EXPECT_EQ(m_window.drive(), m_driveA); // snapped back to the drive of the folder shown
    EXPECT_EQ(pane()->toolTip(), QStringLiteral("s1.txt"));
}

TEST_F(WindowTest, EnterOrSpaceInTheFolderPaneOpensTheHighlightedFolder) {
    FolderPane* dir = m_window.folderPane();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // Return, keypad Enter and Space each open the entry, whatever the modifiers.
    const Case cases[] = {{Qt::Key_Return, Qt::NoModifier},
                          {Qt::Key_Enter, Qt::KeypadModifier},
                          {Qt::Key_Space, Qt::NoModifier},
                          {Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier},
                          {Qt::Key_Return, Qt::ShiftModifier}};
    for (const Case& c : cases) {
        // Every case starts back at A's root with a marker tooltip, so a cleared tip proves the
        // file pane moved.
        ASSERT_TRUE(m_window.setFolder(m_driveA));
        pane()->setToolTip(QStringLiteral("old tip"));
        dir->setFocus();
        int sub = -1;
        // list(i) gives entry i's full path, so A/sub is found by path and the case does not
        // depend on sort order.
        for (int i = 0; i < dir->count(); ++i)
            if (dir->list(i) == m_driveA + "/sub")
                sub = i;
        ASSERT_GE(sub, 0);
        dir->setCurrentRow(sub);
        QTest::keyClick(dir, c.key, c.modifiers);
        EXPECT_EQ(m_window.folder(), m_driveA + "/sub") << c.key;
        EXPECT_EQ(pane()->names(), QStringList{"s1.txt"});
        EXPECT_EQ(pane()->toolTip(), QString()); // the file pane's path changed
    }
}

TEST_F(WindowTest, AFolderThatCannotBeListedKeepsTheFilePaneOnItsFolder) {
    FolderPane* dir = m_window.folderPane();
    dir->setFocus();
    int other = -1;
    for (int i = 0; i < dir->count(); ++i)
        if (dir->list(i) == m_driveA + "/other")
            other = i;
    ASSERT_GE(other, 0);
    // The folder is deleted after it was listed, so opening it fails and the window stays on A.
    QDir(m_driveA + "/other").removeRecursively();
    dir->setCurrentRow(other);
    QTest::keyClick(dir, Qt::Key_Return);
    EXPECT_EQ(m_window.folder(), m_driveA);
    EXPECT_EQ(pane()->path(), m_driveA);
}

TEST_F(WindowTest, RefreshShowsFilesRemovedOutsideTheProgram) {
    // These changes happen outside the program; Ctrl+R must drop b.txt and list the new folder.
    QFile::remove(m_driveA + "/b.txt");
    QDir().mkpath(m_driveA + "/newdir");
    QTest::keyClick(&m_window, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(pane()->names(), (QStringList{"a.txt", "c.txt"}));
    bool listed = false;
    for (int i = 0; i < m_window.folderPane()->count(); ++i)
        listed = listed || m_window.folderPane()->list(i) == m_driveA + "/newdir";
    EXPECT_TRUE(listed);
}

TEST_F(WindowTest, AClickTogglesOneFileAndPutsItsNameInTheTip) {
    selectFiles({"a.txt"});
    // Row 2 is c.txt, which sorts after a.txt and b.txt.
    const QPoint c = pane()->visualItemRect(pane()->item(2)).center();
    QTest::mouseClick(pane()->viewport(), Qt::LeftButton, {}, c);
    EXPECT_EQ(selectedFiles(), (QStringList{"a.txt", "c.txt"}));
    EXPECT_EQ(pane()->toolTip(), QStringLiteral("c.txt"));
    QTest::mouseClick(pane()->viewport(), Qt::LeftButton, {}, c);
    EXPECT_EQ(selectedFiles(), QStringList{"a.txt"});
    // A click below the last entry reaches no entry: the tip stays.
    QTest::mouseClick(pane()->viewport(), Qt::LeftButton, {}, QPoint(5, pane()->viewport()->height() - 2));
    EXPECT_EQ(pane()->toolTip(), QStringLiteral("c.txt"));
}

TEST_F(WindowTest, FilePaneKeysToggleAndInvert) {
    pane()->setFocus();
    QTest::keyClick(pane(), Qt::Key_Return); // the focus entry is toggled, whatever was there
    // fileName() is the name of the focus entry, which Return has just toggled.
    const QString first = pane()->fileName();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(selectedFiles(), QStringList{first});
    // Keypad Enter with Shift toggles the same entry off again.
    QTest::keyClick(pane(), Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier);
    EXPECT_TRUE(selectedFiles().isEmpty());

    // a and c selected: keypad * leaves b, whatever the modifiers.
    selectFiles({"a.txt", "c.txt"});
    // Keypad * inverts the selection; the Control modifier does not change that.
    QTest::keyClick(pane(), Qt::Key_Asterisk, Qt::KeypadModifier | Qt::ControlModifier);
    EXPECT_EQ(selectedFiles(), QStringList{"b.txt"});
    // The main keyboard's *, + and - do nothing here.
    QTest::keyClick(pane(), Qt::Key_Asterisk, Qt::ShiftModifier);
    QTest::keyClick(pane(), Qt::Key_Plus, Qt::ShiftModifier);
    QTest::keyClick(pane(), Qt::Key_Minus);
    EXPECT_EQ(selectedFiles(), QStringList{"b.txt"});
    EXPECT_TRUE(m_prompt.questions.isEmpty());
    // Invert from the menu.
    menus().invertSelection->trigger();
    EXPECT_EQ(selectedFiles(), (QStringList{"a.txt", "c.txt"}));
}

TEST_F(WindowTest, EnterWithoutAFocusEntryDoesNothing) {
    ASSERT_TRUE(m_window.setFolder(m_driveA + "/other")); // an empty folder
    pane()->setFocus();
    QTest::keyClick(pane(), Qt::Key_Return);
    // listIndex -1 means there is no focus entry, so Return has nothing to toggle.
    EXPECT_EQ(pane()->listIndex(), -1);
    EXPECT_TRUE(selectedFiles().isEmpty());
}

TEST_F(WindowTest, CopyButtonAndEnterInTheTargetFieldAskForACopy) {
    QSignalSpy copies(&m_window, &MainWindow::copyRequested);
    // A click on the button, Return in the target field and keypad Enter in the field each emit
    // one copyRequested.
    QTest::mouseClick(m_window.copyButton(), Qt::LeftButton);
    m_window.targetField()->setFocus();
    QTest::keyClick(m_window.targetField(), Qt::Key_Return);
    QTest::keyClick(m_window.targetField(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(copies.count(), 3);
    QTest::keyClick(m_window.copyButton(), Qt::Key_Return); // Enter on the button is no copy
    EXPECT_EQ(copies.count(), 3);
}

TEST_F(WindowTest, DeleteInTheTargetFieldEditsTheText) {
    // The list entry gives "Delete from list" something to remove; the unchanged count shows the
    // key only edited the field's text.
    list()->add(QStringLiteral("/x"), 0, CopyListModel::AddMode::AddOnly);
    m_window.setTargetFolder(QStringLiteral("/target"));
    m_window.targetField()->setFocus();
    m_window.targetField()->setCursorPosition(0);
    // With the cursor at 0, Delete removes the leading '/'.
    QTest::keyClick(m_window.targetField(), Qt::Key_Delete);
    EXPECT_EQ(m_window.targetFolder(), QStringLiteral("target"));
    EXPECT_EQ(list()->count(), 1);
}

TEST_F(WindowTest, OptionCommandsSwitchMarkAndOptionAndSignalTheChange) {
    QSignalSpy changes(&m_window, &MainWindow::optionsChanged);
    struct Case {
        QAction* action;
        bool platform::WindowOptions::*option;
    };
    // Member pointers tie each menu action to the option field it flips.
    const Case cases[] = {{menus().minimizeToTray, &platform::WindowOptions::toTray},
                          {menus().autostart, &platform::WindowOptions::autostart},
                          {menus().autoclose, &platform::WindowOptions::autoclose},
                          {menus().showHidden, &platform::WindowOptions::hidden},
                          {menus().lockDockMode, &platform::WindowOptions::lockDock},
                          {menus().dontIgnoreErrors, &platform::WindowOptions::stopOnReadError}};
    for (const Case& c : cases) {
        // The value is read before the trigger and expected to be inverted after it, so each case
        // works whatever the fixture's defaults are.
        const bool before = m_window.options().*c.option;
        c.action->trigger();
        EXPECT_EQ(m_window.options().*c.option, !before) << c.action->objectName().toStdString();
        EXPECT_EQ(c.action->isChecked(), !before) << c.action->objectName().toStdString();
        ASSERT_FALSE(changes.isEmpty());
        // The signal carries the whole WindowOptions, which must equal the window's options after
        // each switch.
        EXPECT_EQ(changes.last().at(0).value<platform::WindowOptions>(), m_window.options());
    }
    // Each command emits exactly one signal, none extra.
    EXPECT_EQ(changes.count(), int(std::size(cases)));
}

TEST_F(WindowTest, AutocloseIsAvailableOnlyWithAutostart) {
    // Autoclose starts disabled because autostart is off.
    EXPECT_FALSE(menus().autoclose->isEnabled());
    platform::WindowOptions o;
    o.autostart = false;
    o.autoclose = true;
    m_window.setOptions(o);
    // Set directly, autoclose can be checked while still disabled; triggering autostart then
    // enables it and keeps its check mark.
    EXPECT_FALSE(menus().autoclose->isEnabled());
    EXPECT_TRUE(menus().autoclose->isChecked());
    menus().autostart->trigger();
    EXPECT_TRUE(menus().autoclose->isEnabled());
    EXPECT_TRUE(menus().autoclose->isChecked()); // keeps its old mark
}

TEST_F(WindowTest, DefaultActionItemsMarkOneValue) {
    using vxn::DefaultAction;
    struct Case {
        DefaultAction stored;
        std::size_t marked;
    };
    // The indices follow the default-action menu: 0 Ask, 1 the separator, 2 Rewrite, 3 Resume, 4
    // Skip; index 1 is never checked.
    for (const Case& c : {Case{DefaultAction::Ask, 0}, Case{DefaultAction::Resume, 3},
                          Case{DefaultAction::Skip, 4}, Case{DefaultAction::Rewrite, 2}}) {
        platform::WindowOptions o;
        o.defaultAction = c.stored;
        m_window.setOptions(o);
        for (std::size_t i : {0u, 2u, 3u, 4u})
            EXPECT_EQ(menus().defaultActions[i]->isChecked(), i == c.marked) << c.marked;
    }
    QSignalSpy changes(&m_window, &MainWindow::optionsChanged);
    // Triggering Rewrite checks it, clears the mark on the others, stores the value and signals
    // exactly once.
    menus().defaultActions[2]->trigger();
    EXPECT_EQ(m_window.options().defaultAction, DefaultAction::Rewrite);
    EXPECT_TRUE(menus().defaultActions[2]->isChecked());
    EXPECT_FALSE(menus().defaultActions[4]->isChecked());
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(WindowTest, HiddenOptionDecidesWhetherDotFilesAreListed) {
    // The dot file is listed at first, so the hidden option starts on; the trigger turns it off
    // and setOptions turns it on again, each time relisting the pane.
    MakeFile(m_driveA + "/.profile");
    m_window.refresh();
    EXPECT_TRUE(pane()->names().contains(QStringLiteral(".profile")));
    menus().showHidden->trigger(); // off
    EXPECT_FALSE(pane()->names().contains(QStringLiteral(".profile")));
    platform::WindowOptions o = m_window.options();
    o.hidden = true;
    m_window.setOptions(o);
    EXPECT_TRUE(pane()->names().contains(QStringLiteral(".profile")));
}

TEST_F(WindowTest, AlwaysOnTopFollowsTheOptionAtOnce) {
    EXPECT_FALSE(m_window.isOnTop());
    // In Qt, changing a window's flags hides it until it is shown again, so visibility is checked
    // along with the on-top state.
    menus().alwaysOnTop->trigger();
    EXPECT_TRUE(m_window.options().onTop);
    EXPECT_TRUE(m_window.isOnTop());
    EXPECT_TRUE(m_window.isVisible());
    // Never overrides the option and Always overrides it the other way; AsOption follows whatever
    // the option currently holds.
    m_window.setAlwaysOnTop(platform::OnTop::Never);
    EXPECT_FALSE(m_window.isOnTop());
    m_window.setAlwaysOnTop(platform::OnTop::AsOption);
    EXPECT_TRUE(m_window.isOnTop());
    menus().alwaysOnTop->trigger();
    EXPECT_FALSE(m_window.isOnTop());
    m_window.setAlwaysOnTop(platform::OnTop::Always);
    EXPECT_TRUE(m_window.isOnTop());
    m_window.setAlwaysOnTop(platform::OnTop::AsOption); // follows the option, which is off
    EXPECT_FALSE(m_window.isOnTop());
    EXPECT_TRUE(m_window.isVisible());
}

} // namespace

} // namespace vxn::gui
