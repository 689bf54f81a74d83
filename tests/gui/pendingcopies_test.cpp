// Copies that started before and continue into their own target: how the copy list carries, shows
// and checks them, and how a batch continues them there whatever "Copy to" says.

#include "engine/copy/copysession.h"
#include "gui/batch/batchcontroller.h"
#include "tests/gui/windowfixture.h"
#include "tests/support/qttesttools.h"

#include <QHelpEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QToolTip>

#include <utility>
#include <vector>

namespace vxn::gui {

namespace {

using Pending = std::vector<std::pair<QByteArray, QByteArray>>;

using vxn::test::Read;
using vxn::test::Write;

// List entries hold paths as bytes; QFile::encodeName gives the local file-name encoding of a
// path.
QByteArray B(const QString& path) {
    return QFile::encodeName(path);
}

// Sets up three folders under m_tmp: sources, the folder a copy started in, and the "Copy to"
// folder. Any file appearing in elsewhere shows that "Copy to" was used.
class PendingCopiesTest : public WindowTest {
  public:
    PendingCopiesTest() {
        m_src = m_tmp.filePath(QStringLiteral("src"));
        m_started = m_tmp.filePath(QStringLiteral("started"));
        m_elsewhere = m_tmp.filePath(QStringLiteral("elsewhere"));
        // Only src is created here; started and elsewhere are not.
        QDir().mkpath(m_src);
        m_window.setTargetFolder(m_elsewhere);
    }

    QString src(const QString& name) const { return m_src + QLatin1Char('/') + name; }
    QString started(const QString& name) const { return m_started + QLatin1Char('/') + name; }
    QString elsewhere(const QString& name) const { return m_elsewhere + QLatin1Char('/') + name; }

    BatchController* batch() { return m_window.batch(); }
    // The spy is attached before the click, so a quick batch cannot finish unseen. The wait needs
    // one finished signal and running() false, and its result is returned so callers can ASSERT on
    // it.
    bool pressCopyAndWait(int timeoutMs = 20000) {
        QSignalSpy finished(batch(), &BatchController::finished);
        QTest::mouseClick(m_window.copyButton(), Qt::LeftButton);
        return WaitFor([&] { return finished.count() == 1 && !batch()->running(); }, timeoutMs);
    }
    QString report() { return QString::fromStdString(batch()->session().report().text()); }

    QString m_src, m_started, m_elsewhere;
};

// --- the list's entries -----------------------------------------------------------------------------

TEST_F(PendingCopiesTest, RestoredEntriesKeepTheirJournalTargetsAndAreMarkedInTheRow) {
    // Row 1 is given a target before the restore, so the list already holds a pending entry when
    // restorePending runs.
    list()->addSources({"/on/list/already", "/on/list/with-target"}, -1, CopyListModel::AddMode::AddOnly);
    list()->setTarget(list()->idAt(1), "/kept/with-target");
    QSignalSpy presence(list(), &CopyListModel::pendingPresenceChanged);
    // A restore merges with the list. An empty target adds the source without one, and a source
    // already on the list takes the restored target unless it has its own. A repeated source keeps
    // its first target, and new sources are appended in order. Four of the five rows end up with a
    // target.
    list()->restorePending({{"/src/one.txt", ""},
                            {"/src/two.txt", "/t/two.txt"},
                            {"/on/list/already", "/t2/already"},
                            {"/on/list/with-target", "/other/with-target"},
                            {"/src/two.txt", "/duplicate/two.txt"},
                            {"/src/top", "/top"}});

    const QStringList sources{"/on/list/already", "/on/list/with-target", "/src/one.txt", "/src/two.txt",
                              "/src/top"};
    const QByteArrayList targets{"/t2/already", "/kept/with-target", "", "/t/two.txt", "/top"};
    // The shown text adds two spaces, an arrow and the target's folder: "/t2/already" shows "/t2"
    // and "/top" shows "/".
    const QStringList shown{"/on/list/already  \u2192 /t2", "/on/list/with-target  \u2192 /kept",
                            "/src/one.txt", "/src/two.txt  \u2192 /t", "/src/top  \u2192 /"};
    ASSERT_EQ(list()->texts(), sources);
    for (int row = 0; row < list()->count(); ++row) {
        EXPECT_EQ(list()->targetAt(row), targets[row]) << row;
        EXPECT_EQ(list()->data(list()->index(row), Qt::DisplayRole).toString(), shown[row]) << row;
        // The path itself stays what patterns and edits see.
        EXPECT_EQ(list()->data(list()->index(row), Qt::EditRole).toString(), sources[row]) << row;
        // Only rows with a target have a tooltip and a decoration mark.
        EXPECT_EQ(list()->data(list()->index(row), Qt::ToolTipRole).isValid(), !targets[row].isEmpty())
            << row;
        // A mark in front that no narrow list cuts off.
        EXPECT_EQ(list()->data(list()->index(row), Qt::DecorationRole).isValid(), !targets[row].isEmpty())
            << row;
    }
    // Restored entries arrive unchecked.
    EXPECT_EQ(checks(), (QList<bool>{false, false, false, false, false}));
    EXPECT_EQ(list()->pendingCount(), 4);
    // There is no presence signal, because a pending entry already existed before the restore.
    EXPECT_EQ(presence.count(), 0) << "the list held a pending entry before";
    EXPECT_EQ(m_journal.journalLoad().entries.size(), 0u) << "restoring records nothing";
}

// The percentage is what is on disk against the 1000-byte source. The partial file, the target
// name plus ".vx", is measured before the target itself: 420 gives 42 %, 999 beats a complete
// target and gives 99 %, and a target of 250 alone gives 25 %.
TEST_F(PendingCopiesTest, TheTipTellsTheTargetAndHowMuchOfItIsThere) {
    const QByteArray data(1000, 's');
    Write(src("film.avi"), data);
    const QString target = started("film.avi");
    struct Case {
        const char* name;
        int partialBytes; // -1: no partial file
        int targetBytes;  // -1: no target file
        bool sourceThere;
        QString tip;
    };
    const QString head = QStringLiteral("Continues into ") + target;
    const Case cases[] = {
        {"partial file", 420, -1, true, head + " - 42 % copied"},
        {"partial file wins over the target", 999, 1000, true, head + " - 99 % copied"},
        {"partial file complete", 1000, -1, true, head + " - 100 % copied"},
        {"target only", -1, 250, true, head + " - 25 % copied"},
        {"nothing written yet", -1, -1, true, head + " - nothing copied yet"},
        {"source gone", 420, -1, false, head + " - source not found"},
    };
    list()->restorePending({{B(src("film.avi")), B(target)}});
    for (const Case& c : cases) {
        // All three files are removed first, so each case builds its own disk state from scratch.
        QFile::remove(target + ".vx");
        QFile::remove(target);
        QFile::remove(src("film.avi"));
        if (c.sourceThere)
            Write(src("film.avi"), data);
        if (c.partialBytes >= 0)
            Write(target + ".vx", data.left(c.partialBytes));
        if (c.targetBytes >= 0)
            Write(target, data.left(c.targetBytes));
        // Measured when asked: the same entry gives the new answer once the files change.
        EXPECT_EQ(list()->pendingTipAt(0), c.tip) << c.name;
        // The model's tooltip role must give the same text as pendingTipAt.
        EXPECT_EQ(list()->data(list()->index(0), Qt::ToolTipRole).toString(), c.tip) << c.name;
    }
}

// The plain source is added first, so it is row 0 and the restored a.bin is row 1. Its 50 partial
// bytes of 200 give 25 %.
TEST_F(PendingCopiesTest, HoveringAPendingEntryShowsItsTipAndOtherEntriesTheSummary) {
    Write(src("a.bin"), QByteArray(200, 'a'));
    Write(started("a.bin.vx"), QByteArray(50, 'a'));
    list()->addSources({B(src("plain"))}, -1, CopyListModel::AddMode::AddOnly);
    list()->restorePending({{B(src("a.bin")), B(started("a.bin"))}});
    m_window.setDockMode(true);
    // Refreshes the summary, so the plain row's tooltip is compared against current text.
    m_window.updateListSummary();
    CopyListView* view = m_window.copyListView();

    const auto tipAt = [&](int row) {
        // The tip is hidden and the test waits for it to go, so a tip still showing from the row
        // before is not read as this row's answer.
        QToolTip::hideText();
        WaitFor([] { return !QToolTip::isVisible(); }, 1000);
        const QPoint at = view->visualRect(list()->index(row)).center();
        // Sends the ToolTip help event a hover over the row's centre would produce, in viewport
        // and global coordinates.
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(1), QStringLiteral("Continues into %1 - 25 % copied").arg(started("a.bin")));
    EXPECT_EQ(tipAt(0), list()->summary());
    QToolTip::hideText();
}

// All rows share the first row's height, so the mark must not make its row taller: a list that
// starts with a pending entry would otherwise show every row twice as high.
TEST_F(PendingCopiesTest, TheMarkDoesNotMakeARowTaller) {
    // The plain entry is added before the restore, so the marked entry is not the row whose height
    // the others share; both hints are still compared directly.
    list()->addSources({"/src/plain"}, -1, CopyListModel::AddMode::AddOnly);
    list()->restorePending({{"/src/started", "/t/started"}});
    CopyListView* view = m_window.copyListView();
    const QModelIndex marked = list()->index(list()->texts().indexOf(QStringLiteral("/src/started")));
    const QModelIndex plain = list()->index(list()->texts().indexOf(QStringLiteral("/src/plain")));
    ASSERT_TRUE(marked.data(Qt::DecorationRole).isValid());
    EXPECT_EQ(view->sizeHintForIndex(marked).height(), view->sizeHintForIndex(plain).height());
}

// A pending entry keeps its target while it stays on the list, and loses it once removed by any
// route.
TEST_F(PendingCopiesTest, ARemovedSourceAddedAgainIsANewEntryWithoutTarget) {
    list()->restorePending({{"/src/a", "/t/a"}, {"/src/b", "/t/b"}, {"/src/c", "/t/c"}, {"/src/d", "/t/d"}});
    ASSERT_EQ(list()->pendingCount(), 4);

    // Sent again while on the list: the same entry, target and all.
    list()->add(QByteArray("/src/a"), 0, CopyListModel::AddMode::AddCheckedAndRecord);
    // Adding a source that is already on the list finds the existing entry, which keeps "/t/a".
    EXPECT_EQ(list()->targetAt(list()->rowOfSource("/src/a")), QByteArray("/t/a"));

    // Deleted, then added again: a new copy, into "Copy to".
    ASSERT_TRUE(list()->deleteRow(list()->rowOfSource("/src/a")));
    EXPECT_EQ(list()->pendingCount(), 3);
    list()->add(QByteArray("/src/a"), 0, CopyListModel::AddMode::AddCheckedAndRecord);
    // The re-added source was placed at position 0 and carries no target, so the pending count
    // stays at 3.
    EXPECT_TRUE(list()->targetAt(0).isEmpty());
    EXPECT_EQ(list()->pendingCount(), 3);

    // Each way out of the list takes the target with it.
    list()->setCheckedRows({list()->rowOfSource("/src/b")}, true);
    // /src/a was checked when it was re-added; with /src/b that makes two removals, and only
    // /src/b counted as pending.
    EXPECT_EQ(list()->removeChecked(), 2); // /src/a and /src/b
    EXPECT_EQ(list()->pendingCount(), 2);
    ASSERT_TRUE(list()->removeEntry(list()->idAt(list()->rowOfSource("/src/c"))));
    EXPECT_EQ(list()->pendingCount(), 1);
    // The spy is attached just before clear, so it sees only the change from some pending entries
    // to none.
    QSignalSpy presence(list(), &CopyListModel::pendingPresenceChanged);
    list()->clear();
    EXPECT_EQ(list()->pendingCount(), 0);
    ASSERT_EQ(presence.count(), 1);
    EXPECT_FALSE(presence.at(0).at(0).toBool());
}

TEST_F(PendingCopiesTest, RemovingCheckedEntriesScatteredOverALongListCountsTheirTargets) {
    // Enough separate runs that the removal rebuilds the list in one pass.
    Pending pending;
    // Every third of 300 sources has a target, which gives 100 pending entries.
    for (int i = 0; i < 300; ++i)
        pending.emplace_back("/src/" + QByteArray::number(i),
                             i % 3 == 0 ? "/t/" + QByteArray::number(i) : "");
    list()->restorePending(pending);
    ASSERT_EQ(list()->pendingCount(), 100);
    QList<int> rows;
    // Checking rows 0, 2 to 298 removes 150 entries. Rows 0, 6 to 294, 50 of them, carry a target,
    // so 50 pending entries remain.
    for (int row = 0; row < 300; row += 2)
        rows.append(row); // every other: half of the pending ones (multiples of 6)
    list()->setCheckedRows(rows, true);
    EXPECT_EQ(list()->removeChecked(), 150);
    EXPECT_EQ(list()->pendingCount(), 50);
    // Counting targets row by row confirms that the survivors kept their own targets after the
    // rebuild, not just the right count.
    int withTarget = 0;
    for (int row = 0; row < list()->count(); ++row)
        withTarget += int(!list()->targetAt(row).isEmpty());
    EXPECT_EQ(withTarget, 50);
}

// --- Check Pending Copies ----------------------------------------------------------------------------

TEST_F(PendingCopiesTest, CheckPendingCopiesChecksExactlyTheEntriesWithATarget) {
    QAction* item = menus().checkPendingCopies;
    ASSERT_NE(item, nullptr);
    // The tests pin the action's object name, its text with the P accelerator, and its place in
    // the Actions menu.
    EXPECT_EQ(item->objectName(), QStringLiteral("mnuPending"));
    EXPECT_EQ(item->text(), QStringLiteral("Check &Pending Copies"));
    EXPECT_TRUE(menus().actionsMenu->actions().contains(item));
    EXPECT_FALSE(item->isEnabled()) << "empty list";

    list()->addSources({"/new/x"}, -1, CopyListModel::AddMode::AddOnly);
    EXPECT_FALSE(item->isEnabled()) << "no entry with a target";
    list()->restorePending({{"/src/a", "/t/a"}, {"/src/b", ""}, {"/src/c", "/t/c"}, {"/src/d", "/t/d"}});
    // Checking only adds checks, so the already checked /src/c stays checked.
    list()->setCheckedRows({list()->rowOfSource("/src/c")}, true); // already checked stays so
    EXPECT_TRUE(item->isEnabled());

    item->trigger();
    EXPECT_EQ(list()->texts(), (QStringList{"/new/x", "/src/a", "/src/b", "/src/c", "/src/d"}));
    // /src/a, /src/c and /src/d have targets and are checked; /new/x and /src/b are not.
    EXPECT_EQ(checks(), (QList<bool>{false, true, false, true, true}));
    EXPECT_EQ(m_window.copyListView()->toolTip(), QStringLiteral("5 files, 3 selected"));
    EXPECT_TRUE(m_journal.journalLoad().entries.empty()) << "checking records nothing";

    // Once the last entry with a target is gone the item is off again.
    for (const char* source : {"/src/a", "/src/c", "/src/d"})
        list()->deleteRow(list()->rowOfSource(source));
    // The item is disabled once no entry with a target remains.
    EXPECT_FALSE(item->isEnabled());
}

// --- batches ------------------------------------------------------------------------------------------

TEST_F(PendingCopiesTest, ARestoredCopyIsResumedIntoItsJournalTargetNotIntoCopyTo) {
    // The bytes repeat with period 23, so bytes appended at a wrong offset would fail the
    // comparison.
    QByteArray data;
    for (int i = 0; i < 300000; ++i)
        data.append(char('a' + i % 23));
    Write(src("film.avi"), data);
    Write(src("fresh.txt"), "fresh");
    // The partial file holds the first 120000 bytes, so resuming must append the remaining 180000.
    Write(started("film.avi.vx"), data.left(120000)); // what the last session left
    list()->restorePending({{B(src("film.avi")), B(started("film.avi"))}});
    list()->addSources({B(src("fresh.txt"))}, -1, CopyListModel::AddMode::AddCheckedAndRecord);
    menus().checkPendingCopies->trigger();
    // This action sets the default to Resume, so the batch continues the partial file without
    // asking.
    menus().defaultActions[3]->trigger(); // default action Resume: no question

    ASSERT_TRUE(pressCopyAndWait());
    // The copy finished in the started folder, and the partial file was removed once the copy was
    // complete.
    EXPECT_EQ(Read(started("film.avi")), data);
    EXPECT_FALSE(QFile::exists(started("film.avi.vx")));
    EXPECT_FALSE(QFile::exists(elsewhere("film.avi"))) << "Copy to was not used for it";
    EXPECT_FALSE(QFile::exists(elsewhere("film.avi.vx")));
    EXPECT_EQ(Read(elsewhere("fresh.txt")), "fresh") << "a new entry still goes to Copy to";
    EXPECT_TRUE(report().contains(QStringLiteral("Appending film.avi"))) << report().toStdString();
    // After a successful batch the list and the journal are empty and nothing is left pending.
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(list()->pendingCount(), 0);
    EXPECT_TRUE(journalSources().isEmpty());
}

TEST_F(PendingCopiesTest, AStoppedCopyKeepsItsTargetAndTheNextBatchContinuesThere) {
    // The source is 3 MiB of 'd' followed by 777 bytes of 'e'.
    const QByteArray data = QByteArray(3 << 20, 'd').append(QByteArray(777, 'e'));
    Write(src("big.bin"), data);
    Write(src("later.txt"), "later");
    const QString first = m_window.targetFolder();
    list()->addSources({B(src("later.txt")), B(src("big.bin"))}, 0,
                       CopyListModel::AddMode::AddCheckedAndRecord);
    // At 512 KiB per second the copy is still running when the stop comes.
    batch()->session().speedBudget().setBudget(1024 * 512); // about three seconds for big.bin
    QTest::mouseClick(m_window.copyButton(), Qt::LeftButton);
    // Waiting past 1 MiB done makes the stop land in the middle of big.bin.
    ASSERT_TRUE(WaitFor([&] { return batch()->session().progress().BytesDone.load() > (1 << 20); }, 20000));
    // A second click on the same button stops the running batch.
    QTest::mouseClick(m_window.copyButton(), Qt::LeftButton); // Stop!
    ASSERT_TRUE(WaitFor([&] { return !batch()->running(); }));

    // The entry in progress carries the target its copy started with; the one not reached has none.
    const int big = list()->rowOfSource(B(src("big.bin")));
    ASSERT_GE(big, 0);
    // The entry in progress carries the target formed from the first "Copy to" folder and the file
    // name.
    EXPECT_EQ(list()->targetAt(big), B(first + QStringLiteral("/big.bin")));
    EXPECT_TRUE(list()->targetAt(list()->rowOfSource(B(src("later.txt")))).isEmpty());
    EXPECT_TRUE(menus().checkPendingCopies->isEnabled());
    // Two entries were still checked when the batch ended.
    EXPECT_TRUE(report().contains(QStringLiteral(", 2 pending"))) << report().toStdString();

    batch()->session().speedBudget().setBudget(0);
    const QString second = m_tmp.filePath(QStringLiteral("second"));
    // "Copy to" changes before the resume; big.bin must still be completed in the first folder,
    // while later.txt goes to the new one.
    m_window.setTargetFolder(second);
    menus().defaultActions[3]->trigger(); // Resume
    ASSERT_TRUE(pressCopyAndWait());
    EXPECT_EQ(Read(first + QStringLiteral("/big.bin")), data);
    EXPECT_FALSE(QFile::exists(second + QStringLiteral("/big.bin")));
    EXPECT_EQ(Read(second + QStringLiteral("/later.txt")), "later");
    EXPECT_TRUE(report().contains(QStringLiteral(", 0 pending"))) << report().toStdString();
}

} // namespace

} // namespace vxn::gui
