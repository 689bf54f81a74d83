/*
 * Builds, for each GUI test, a shown and active main window over a temporary tree of folders
 * listed as drives A, B and C, with its journal file in the same temporary folder and the scripted
 * prompt answering its input boxes. The constructor makes the files, gives the drive selector a
 * fixed list, selects driveA and waits until the window is active; the destructor closes any menu
 * a test left open. The helpers read back the journal's sources, the copy list's checkmarks and
 * the file pane's selection, and reach the copy list, file pane and menus.
 */
#pragma once

#include "engine/journal/journal.h"
#include "gui/copylist/copylistmodel.h"
#include "gui/copylist/copylistview.h"
#include "gui/panes/driveselector.h"
#include "gui/panes/filepane.h"
#include "gui/panes/folderpane.h"
#include "gui/window/mainwindow.h"
#include "tests/gui/scriptedprompt.h"
#include "tests/gui/testfiles.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vxn::gui {

// A shown main window over a small tree of folders that stand in for drives:
//   driveA/ (files a.txt, b.txt, c.txt; folders sub/ with s1.txt, other/)
//   driveB/ (file z.txt)
//   driveC   listed as a drive but missing, like an empty card reader.
class WindowTest : public ::testing::Test {
  public:
    // Members are built in declaration order: m_tmp first, so its path exists when the journal
    // file name is taken from it, and m_prompt before m_window, which receives its address.
    WindowTest()
        : m_journal(m_tmp.filePath(QStringLiteral("transact.vxn")).toStdString()),
          m_window(&m_journal, &m_prompt) {
        m_driveA = m_tmp.filePath(QStringLiteral("driveA"));
        m_driveB = m_tmp.filePath(QStringLiteral("driveB"));
        m_driveC = m_tmp.filePath(QStringLiteral("driveC"));
        MakeFiles(m_driveA, {"a.txt", "b.txt", "c.txt"});
        MakeFiles(m_driveA + QStringLiteral("/sub"), {"s1.txt"});
        QDir().mkpath(m_driveA + QStringLiteral("/other"));
        MakeFiles(m_driveB, {"z.txt"});
        // driveC is never created, so the selector lists a drive whose folder is missing.
        const QList<DriveSelector::Drive> drives{{m_driveA, QStringLiteral("A")},
                                                 {m_driveB, QStringLiteral("B")},
                                                 {m_driveC, QStringLiteral("C")}};
        // The lambda holds its own copy of the list, so it stays valid after the constructor
        // returns.
        m_window.driveSelector()->setDriveSource([drives] { return drives; });
        m_window.setDrive(m_driveA);
        m_window.show();
        m_window.activateWindow();
        // EXPECT rather than ASSERT: gtest's fatal assertions cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }

    // Any top-level QMenu a test left open is closed before the window it belongs to is destroyed.
    ~WindowTest() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w))
                menu->close();
    }

    QStringList journalSources() {
        QStringList sources;
        // journalLoad() is called afresh each time, so the list reflects what the journal holds at
        // that moment.
        for (const auto& e : m_journal.journalLoad().entries)
            sources.append(QString::fromStdString(e.source));
        return sources;
    }

    QList<bool> checks() const {
        QList<bool> marks;
        // One mark per copy-list row, in row order.
        for (int row = 0; row < list()->count(); ++row)
            marks.append(list()->isCheckedAt(row));
        return marks;
    }

    // Selects the file pane's entries with these names.
    void selectFiles(const QStringList& names) {
        // Names not in the pane are ignored; rows are only added to the selection, never removed,
        // so tests call clearSelection() first when they need exactly these.
        for (int i = 0; i < pane()->listCount(); ++i)
            if (names.contains(pane()->list(i)))
                pane()->setSelected(i, true);
    }

    QStringList selectedFiles() const {
        QStringList names;
        for (int row : pane()->selectedRows())
            names.append(pane()->list(row));
        return names;
    }

    CopyListModel* list() const { return m_window.copyList(); }
    FilePane* pane() const { return m_window.filePane(); }
    const MainMenus& menus() const { return m_window.menus(); }

    QTemporaryDir m_tmp;
    vxn::Journal m_journal;
    ScriptedPrompt m_prompt;
    MainWindow m_window;
    QString m_driveA, m_driveB, m_driveC;
};

} // namespace vxn::gui
