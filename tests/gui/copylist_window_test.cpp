/*
 * Tests the copy list in the main window: adding the file pane's selection with the add button,
 * dropping files onto the list, deleting, removing and clearing entries, the list's context menu
 * and menu keys, the tooltip's summary, and what each change writes to the journal. The WindowTest
 * fixture supplies the window, the list model and the journal; CopyListWindowTest adds helpers
 * that drive a drop through the view's viewport and read the tip and the current row. The
 * expectations show the rule the list keeps: each new path is inserted on top of the list and
 * appended to the journal, so for the rows added by one command the journal's order is the reverse
 * of the list's.
 */
#include "tests/gui/windowfixture.h"

#include <QFileInfo>
#include <QIcon>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrl>

#include <functional>

namespace vxn::gui {

namespace {

using Mode = CopyListModel::AddMode;

class CopyListWindowTest : public WindowTest {
  protected:
    // Drags `mime` over the list and drops it there, as a file manager does. Returns whether the
    // list accepted the drag.
    bool drop(QMimeData* mime) {
        // Sends a drag-enter and then a drop to the viewport, where item views take drops; the
        // drop goes out even when the enter was refused, so a refused drag must also leave the
        // list untouched.
        CopyListView* view = m_window.copyListView();
        const QPoint at = view->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &event);
        return enter.isAccepted();
    }

    // Builds a drop of local file URLs; the caller owns the returned QMimeData, since the events
    // only point at it.
    QMimeData* fileDrop(const QStringList& paths) {
        auto* mime = new QMimeData;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls.append(QUrl::fromLocalFile(p));
        mime->setUrls(urls);
        return mime;
    }

    QString tip() const { return m_window.copyListView()->toolTip(); }
    int current() const {
        const QModelIndex i = m_window.copyListView()->currentIndex();
        // -1 when the view has no current index, as after deleting the last row.
        return i.isValid() ? i.row() : -1;
    }
};

TEST_F(CopyListWindowTest, AddFilesToListPutsTheSelectionOnTopInPaneOrderAndDocks) {
    // "/x" goes in unchecked and unrecorded (AddOnly), so the journal below holds only the three
    // added files.
    list()->add(QStringLiteral("/x"), -1, Mode::AddOnly);
    selectFiles({"a.txt", "b.txt", "c.txt"});
    QTest::mouseClick(m_window.addButton(), Qt::LeftButton);

    const QString folder = m_driveA + QLatin1Char('/');
    EXPECT_EQ(list()->texts(), (QStringList{folder + "a.txt", folder + "b.txt", folder + "c.txt", "/x"}));
    EXPECT_EQ(checks(), (QList<bool>{true, true, true, false}));
    // The journal holds the selection in reverse, c first: c, then b, then a were each inserted on
    // top and appended to the journal, so the list ends up in pane order a, b, c.
    EXPECT_EQ(journalSources(), (QStringList{folder + "c.txt", folder + "b.txt", folder + "a.txt"}));
    EXPECT_TRUE(m_window.isDockMode());
    EXPECT_EQ(QApplication::focusWidget(), m_window.copyListView());
    // "selected" in the tip counts checked rows: four rows, of which "/x" alone is unchecked.
    EXPECT_EQ(tip(), QStringLiteral("4 files, 3 selected"));
    // The file pane's selection stays as it was.
    EXPECT_EQ(selectedFiles(), (QStringList{"a.txt", "b.txt", "c.txt"}));
}

TEST_F(CopyListWindowTest, AddFilesToAnEmptyListKeepsThePaneOrder) {
    selectFiles({"a.txt", "c.txt"});
    QTest::mouseClick(m_window.addButton(), Qt::LeftButton);
    EXPECT_EQ(list()->texts(), (QStringList{m_driveA + "/a.txt", m_driveA + "/c.txt"}));
}

TEST_F(CopyListWindowTest, AddFilesToListWithNothingSelectedStillDocks) {
    QTest::mouseClick(m_window.addButton(), Qt::LeftButton);
    EXPECT_TRUE(m_window.isDockMode());
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(tip(), QStringLiteral("0 files, 0 selected"));
}

TEST_F(CopyListWindowTest, AddFilesToListPutsAHighlightedSubfolderOnTopAsOneRow) {
    FolderPane* pane = m_window.folderPane();
    // Makes the folder pane's current row the one listing path, and checks that the pane reports
    // it through listIndex().
    const auto highlight = [&](const QString& path) {
        for (int i = 0; i < pane->count(); ++i)
            if (pane->list(i) == path)
                pane->setCurrentRow(i);
        ASSERT_EQ(pane->list(pane->listIndex()), path);
    };
    const QString sub = m_driveA + "/sub";
    highlight(sub);
    selectFiles({"a.txt"});
    QTest::mouseClick(m_window.addButton(), Qt::LeftButton);
    EXPECT_EQ(list()->texts(), (QStringList{sub, m_driveA + "/a.txt"}));
    EXPECT_EQ(checks(), (QList<bool>{true, true}));
    // a.txt is recorded first and sub last, so the folder was inserted after the file and ends up
    // on top.
    EXPECT_EQ(journalSources(), (QStringList{m_driveA + "/a.txt", sub}));
    EXPECT_EQ(pane->path(), m_driveA) << "the highlighted folder is added, not opened";

    // The current folder and its ancestors only move the pane: highlighting them adds no folder.
    for (const QString& path : {m_driveA, QFileInfo(m_driveA).path()}) {
        list()->clear();
        // Back out of dock mode so each press of the add button starts as the first one did.
        m_window.setDockMode(false);
        highlight(path);
        QTest::mouseClick(m_window.addButton(), Qt::LeftButton);
        // Only a.txt, still selected in the file pane, comes in; no folder row.
        EXPECT_EQ(list()->texts(), (QStringList{m_driveA + "/a.txt"})) << path.toStdString();
    }
}

TEST_F(CopyListWindowTest, AddingAFileAgainChecksItWithoutASecondRecord) {
    list()->add(m_driveA + "/b.txt", -1, Mode::AddOnly);
    selectFiles({"b.txt"});
    // Adds directly, without the button; "/b.txt" was added unchecked and unrecorded, so the
    // second add only checks it and records nothing.
    m_window.addPaneSelection();
    EXPECT_EQ(list()->count(), 1);
    EXPECT_TRUE(list()->isCheckedAt(0));
    EXPECT_TRUE(journalSources().isEmpty());
}

TEST_F(CopyListWindowTest, DroppedFilesGoOnTopInReverseOrder) {
    m_window.setDockMode(true);
    list()->add(QStringLiteral("/x"), -1, Mode::AddOnly);
    const QString a = m_driveA + "/a.txt", b = m_driveA + "/b.txt", c = m_driveA + "/c.txt";
    // Three files and the subfolder; each is put on top in turn, so the list reads sub, c, b, a
    // above "/x" while the journal keeps the drop's order.
    std::unique_ptr<QMimeData> mime(fileDrop({a, b, c, m_driveA + "/sub"}));
    EXPECT_TRUE(drop(mime.get()));
    EXPECT_EQ(list()->texts(), (QStringList{m_driveA + "/sub", c, b, a, "/x"}));
    EXPECT_EQ(checks(), (QList<bool>{true, true, true, true, false}));
    EXPECT_EQ(journalSources(), (QStringList{a, b, c, m_driveA + "/sub"}));
    EXPECT_EQ(tip(), QStringLiteral("5 files, 4 selected"));
    // A dropped folder is a folder's row (once looked at, beside the window); a file's row is not.
    (void)list()->data(list()->index(1), Qt::DecorationRole);
    // The folder's icon can take up to five seconds to appear; the file's row, asked first, stays
    // without one.
    EXPECT_TRUE(WaitFor(
        [&] { return !list()->data(list()->index(0), Qt::DecorationRole).value<QIcon>().isNull(); }, 5000));
    EXPECT_TRUE(list()->data(list()->index(1), Qt::DecorationRole).value<QIcon>().isNull());
}

TEST_F(CopyListWindowTest, DropsWithoutFilesAreIgnored) {
    m_window.setDockMode(true);
    std::unique_ptr<QMimeData> text(new QMimeData);
    text->setText(m_driveA + "/a.txt");
    // Text without URLs is refused at the drag-enter.
    EXPECT_FALSE(drop(text.get()));
    std::unique_ptr<QMimeData> web(new QMimeData);
    web->setUrls({QUrl(QStringLiteral("https://example.org/a.txt"))});
    // A web URL is not a local file, so a drop of it alone is refused too.
    EXPECT_FALSE(drop(web.get()));
    EXPECT_EQ(list()->count(), 0);

    // Of a mixed drop only the files are taken.
    std::unique_ptr<QMimeData> mixed(new QMimeData);
    mixed->setUrls(
        {QUrl(QStringLiteral("https://example.org/a.txt")), QUrl::fromLocalFile(m_driveB + "/z.txt")});
    // Accepted because one URL is a local file; the web one is ignored.
    EXPECT_TRUE(drop(mixed.get()));
    EXPECT_EQ(list()->texts(), QStringList{m_driveB + "/z.txt"});

    // The drag is refused up front when it carries no file.
    EXPECT_TRUE(CopyListView::droppedFiles(text.get()).isEmpty());
    EXPECT_TRUE(CopyListView::droppedFiles(web.get()).isEmpty());
    // Null mime data yields an empty list as well.
    EXPECT_TRUE(CopyListView::droppedFiles(nullptr).isEmpty());
}

TEST_F(CopyListWindowTest, DroppedNamesKeepTheirBytes) {
    m_window.setDockMode(true);
    // A file manager sends each path's bytes percent-encoded; %E9 alone is Latin-1, not UTF-8.
    struct Case {
        const char* uri;
        QByteArray source;
    };
    const Case cases[] = {
        {"file:///src/caf%E9.txt", "/src/caf\xe9.txt"},
        {"file:///src/caf%C3%A9.txt", "/src/caf\xc3\xa9.txt"},
        {"file:///src/My%20File.TXT", "/src/My File.TXT"},
        {"file:///src/my%20file.txt", "/src/my file.txt"},
    };
    // text/uri-list lines end in CRLF; setting the raw bytes rather than calling setUrls keeps
    // each percent-encoding exactly as sent.
    QByteArray uriList;
    for (const Case& c : cases)
        uriList += QByteArray(c.uri) + "\r\n";
    std::unique_ptr<QMimeData> mime(new QMimeData);
    mime->setData(QStringLiteral("text/uri-list"), uriList);
    ASSERT_TRUE(drop(mime.get()));

    ASSERT_EQ(list()->count(), int(std::size(cases)));
    std::vector<std::string> recorded;
    // The journal is read straight from journalLoad() so sources are compared as raw bytes, not as
    // decoded text.
    for (const auto& e : m_journal.journalLoad().entries)
        recorded.push_back(e.source);
    // Row 3 - i holds case i: the first case dropped ends in the last row, 3, and the fourth in
    // row 0.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Each goes on top: the list holds them in reverse order.
        EXPECT_EQ(list()->sourceAt(int(std::size(cases) - 1 - i)), cases[i].source) << cases[i].uri;
        EXPECT_NE(std::find(recorded.begin(), recorded.end(), cases[i].source.toStdString()), recorded.end())
            << cases[i].uri;
    }
}

TEST_F(CopyListWindowTest, DeleteRemovesOneEntryPerPressAndMovesToTheNext) {
    list()->addPaths({"/a", "/b", "/c"}, -1, Mode::AddCheckedAndRecord);
    m_window.setDockMode(true);
    CopyListView* view = m_window.copyListView();
    // Dock mode gives the list the focus, which Delete from list needs to be enabled.
    ASSERT_TRUE(view->hasFocus());
    EXPECT_TRUE(menus().deleteFromList->isEnabled());

    view->setCurrentIndex(list()->index(0));
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(list()->texts(), (QStringList{"/b", "/c"}));
    EXPECT_EQ(current(), 0); // the former second entry
    EXPECT_EQ(journalSources(), (QStringList{"/b", "/c"}));
    EXPECT_EQ(tip(), QStringLiteral("2 files, 2 selected"));

    view->setCurrentIndex(list()->index(1));
    QTest::keyClick(view, Qt::Key_Delete); // the last entry: no current entry afterwards
    EXPECT_EQ(list()->texts(), QStringList{"/b"});
    EXPECT_EQ(current(), -1);
    QTest::keyClick(view, Qt::Key_Delete); // no current entry: nothing goes
    EXPECT_EQ(list()->texts(), QStringList{"/b"});
    EXPECT_EQ(tip(), QStringLiteral("1 file, 1 selected"));
}

TEST_F(CopyListWindowTest, DeleteIgnoresTheCheckMark) {
    list()->addPaths({"/a", "/b"}, -1, Mode::AddOnly);
    m_window.setDockMode(true);
    // Row 1, "/b", is unchecked (AddOnly), yet Delete from list removes it because it acts on the
    // current row.
    m_window.copyListView()->setCurrentIndex(list()->index(1));
    menus().deleteFromList->trigger();
    EXPECT_EQ(list()->texts(), QStringList{"/a"});
}

TEST_F(CopyListWindowTest, DeleteFromListIsEnabledExactlyWhileTheListHasTheFocus) {
    m_window.setDockMode(true);
    EXPECT_TRUE(menus().deleteFromList->isEnabled());
    m_window.targetField()->setFocus();
    EXPECT_FALSE(menus().deleteFromList->isEnabled());
    m_window.copyListView()->setFocus();
    EXPECT_TRUE(menus().deleteFromList->isEnabled());
    // Opening a menu keeps it available there.
    menus().actionsMenu->popup(QPoint(10, 10));
    EXPECT_TRUE(menus().deleteFromList->isEnabled());
    menus().actionsMenu->close();
    m_window.setDockMode(false);
    // Outside dock mode the action is disabled again.
    EXPECT_FALSE(menus().deleteFromList->isEnabled());
}

TEST_F(CopyListWindowTest, RightButtonOpensTheListMenuWithoutTouchingEntries) {
    list()->addPaths({"/a", "/b"}, -1, Mode::AddOnly);
    m_window.setDockMode(true);
    CopyListView* view = m_window.copyListView();
    view->setCurrentIndex(list()->index(0));
    const QPoint onSecond = view->visualRect(list()->index(1)).center();
    // A right click on row 1 while row 0 is current.
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, onSecond);
    EXPECT_TRUE(menus().copyListMenu->isVisible());
    // The menu opens at the click point mapped to global coordinates; the current row and the
    // check marks stay as they were.
    EXPECT_EQ(menus().copyListMenu->pos(), view->viewport()->mapToGlobal(onSecond));
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(checks(), (QList<bool>{false, false}));
}

TEST_F(CopyListWindowTest, MenuKeysOpenTheListMenuAtThePointer) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    };
    // The Menu key opens the list menu with or without modifiers; F10 opens it only with Shift
    // alone, so plain F10 and Ctrl+Shift+F10 leave it closed.
    const Case cases[] = {
        {Qt::Key_Menu, Qt::NoModifier, true},
        {Qt::Key_Menu, Qt::ControlModifier | Qt::AltModifier, true},
        {Qt::Key_F10, Qt::ShiftModifier, true},
        {Qt::Key_F10, Qt::NoModifier, false},
        {Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier, false},
    };
    m_window.setDockMode(true);
    CopyListView* view = m_window.copyListView();
    for (const Case& c : cases) {
        // A fixed pointer position, so the menu's expected place is known.
        QCursor::setPos(QPoint(120, 90));
        view->setFocus();
        QTest::keyClick(view, c.key, c.modifiers);
        EXPECT_EQ(menus().copyListMenu->isVisible(), c.opens) << c.key << " " << c.modifiers;
        if (c.opens) {
            EXPECT_EQ(menus().copyListMenu->pos(), QCursor::pos());
        }
        // Closed after every case so the next one starts with the menu hidden.
        menus().copyListMenu->close();
    }
}

TEST_F(CopyListWindowTest, RemoveSelectedAndClearListKeepTheJournalInStep) {
    list()->addPaths({"/a", "/b", "/c"}, -1, Mode::AddCheckedAndRecord);
    // Unchecks row 1, "/b"; Remove Selected then removes the checked "/a" and "/c" and their
    // journal entries, leaving "1 file, 0 selected".
    list()->setCheckedRows({1}, false);
    menus().removeSelected->trigger();
    EXPECT_EQ(list()->texts(), QStringList{"/b"});
    EXPECT_EQ(journalSources(), QStringList{"/b"});
    EXPECT_EQ(tip(), QStringLiteral("1 file, 0 selected"));

    menus().clearList->trigger();
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(tip(), QStringLiteral("0 files, 0 selected"));
    // A fresh start, after the shutdown's flush, reads an empty journal.
    m_journal.flush();
    vxn::Journal again(m_journal.path());
    EXPECT_TRUE(again.journalLoad().entries.empty());
}

TEST_F(CopyListWindowTest, ClickingACheckBoxUpdatesTheSummaryOnly) {
    list()->addPaths({"/a", "/b"}, -1, Mode::AddCheckedAndRecord);
    m_window.setDockMode(true);
    CopyListView* view = m_window.copyListView();
    // The check box's place is computed with the view's own style for row 1, so the click lands on
    // the box under any style.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(list()->index(1));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(checks(), (QList<bool>{true, false}));
    EXPECT_EQ(tip(), QStringLiteral("2 files, 1 selected"));
    // Both sources stay recorded: unchecking changes only the check mark and the tip.
    EXPECT_EQ(journalSources(), (QStringList{"/a", "/b"}));
}

TEST_F(CopyListWindowTest, RemovalDuringABatchNeverHitsAnotherEntry) {
    // The batch holds the entry it copies by id while the user deletes entries above it.
    list()->addPaths({"/a", "/b", "/c"}, -1, Mode::AddCheckedAndRecord);
    // The first checked entry, "/a", is held by its id, as a running batch holds the file it
    // copies.
    const auto working = list()->firstChecked();
    ASSERT_TRUE(working);
    m_window.setDockMode(true);
    m_window.copyListView()->setCurrentIndex(list()->index(0));
    QTest::keyClick(m_window.copyListView(), Qt::Key_Delete); // the user removes "/a", the file in work
    // removeEntry with the id of an entry already deleted returns false and removes nothing, so
    // "/b" and "/c" stay.
    EXPECT_FALSE(list()->removeEntry(working->id));
    EXPECT_EQ(list()->texts(), (QStringList{"/b", "/c"}));
}

} // namespace

TEST_F(CopyListWindowTest, EachListCommandIsOneJournalSave) {
    // The window's commands only queue their changes; the journal's writer saves them.
    EXPECT_TRUE(m_journal.backgroundWriter());
    const QStringList all{"a.txt", "b.txt", "c.txt"};
    // Each case holds one command, the number of journal saves it must cause, and the journal's
    // sources afterwards; the cases share the list and run in order.
    const struct {
        const char* name;
        std::function<void()> command;
        std::uint64_t saves;
        QStringList journal;
    } cases[] = {
        {"Add files to list",
         [&] {
             selectFiles(all);
             m_window.addButton()->click();
         },
         1,
         {m_driveA + "/c.txt", m_driveA + "/b.txt", m_driveA + "/a.txt"}},
        {"Add files to list again",
         [&] {
             // Out of dock mode again with the same three files: all are on the list already and
             // checked, so nothing is saved.
             m_window.setDockMode(false);
             selectFiles(all);
             m_window.addButton()->click();
         },
         0,
         {m_driveA + "/c.txt", m_driveA + "/b.txt", m_driveA + "/a.txt"}},
        {"Delete from list",
         [&] {
             m_window.copyListView()->setCurrentIndex(list()->index(0));
             menus().deleteFromList->trigger();
         },
         1,
         {m_driveA + "/c.txt", m_driveA + "/b.txt"}},
        {"a drop of two files",
         [&] {
             // Before it the list reads b.txt, c.txt; the two dropped paths go on top and are
             // appended to the journal.
             drop(fileDrop({"/x/1", "/x/2"}));
         },
         1,
         {m_driveA + "/c.txt", m_driveA + "/b.txt", "/x/1", "/x/2"}},
        {"Remove Selected",
         [&] {
             // Row 0 is now "/x/2"; unchecking it and removing the checked rows leaves only
             // "/x/2", in list and journal alike.
             list()->setCheckedRows({0}, false);
             menus().removeSelected->trigger();
         },
         1,
         {"/x/2"}},
        {"Clear List", [&] { menus().clearList->trigger(); }, 1, {}},
    };
    for (const auto& c : cases) {
        const std::uint64_t before = m_journal.saveCount();
        c.command();
        // flush() writes the queued changes before the count is read, so the difference belongs to
        // this command alone.
        m_journal.flush();
        EXPECT_EQ(m_journal.saveCount() - before, c.saves) << c.name;
        // Joined with '|' so a mismatch prints both lists whole.
        EXPECT_EQ(journalSources().join(u'|').toStdString(), c.journal.join(u'|').toStdString()) << c.name;
    }
}

} // namespace vxn::gui
