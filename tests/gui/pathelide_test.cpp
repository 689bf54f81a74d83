// Long paths in the copy list and the panes lose their middle, so the file name stays in sight;
// the copy list's whole path stays reachable through the hover tip.

#include "tests/gui/windowfixture.h"

#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>

namespace vxn::gui {

namespace {

// U+2026, the single character that marks where text was cut.
const QString kEllipsis = QStringLiteral("\u2026");

// Each segment is 28 characters for depths up to 10, so depth 8 gives 224 characters of folders.
QString LongFolder(int depth) {
    QString folder;
    for (int i = 0; i < depth; ++i)
        folder += QStringLiteral("/a rather long folder name %1").arg(i);
    return folder;
}

TEST(CopyListRowText, ThePathLosesItsMiddleAndKeepsItsFileName) {
    const QFontMetrics metrics(QApplication::font());
    const QString longPath = LongFolder(8) + QStringLiteral("/holiday video.avi");
    const QString suffix = QStringLiteral("  \u2192 /media/backup") + LongFolder(6);
    struct Case {
        const char* name;
        QString path;
        QString suffix;
        int width;
        bool cut;
    };
    const Case cases[] = {
        {"short path", QStringLiteral("/a/b.txt"), QString(), 400, false},
        {"short path and target", QStringLiteral("/a/b.txt"), QStringLiteral("  \u2192 /t"), 400, false},
        {"long path", longPath, QString(), 300, true},
        {"long path, narrow", longPath, QString(), 150, true},
        {"long path and long target", longPath, suffix, 400, true},
        {"short path and long target", QStringLiteral("/a/b.txt"), suffix, 300, true},
    };
    for (const Case& c : cases) {
        // The path is cut in the middle to fit the width in pixels, and the suffix is appended
        // after it.
        const QString shown = CopyListView::fitRowText(metrics, c.path, c.suffix, c.width);
        // The result never exceeds the width, whether cut or not.
        EXPECT_LE(metrics.horizontalAdvance(shown), c.width) << c.name;
        EXPECT_EQ(shown.contains(kEllipsis), c.cut) << c.name;
        if (!c.cut) {
            EXPECT_EQ(shown, c.path + c.suffix) << c.name;
        }
        // The start of the path and its file name are both there.
        const QString fileName = c.path.mid(c.path.lastIndexOf(QLatin1Char('/')) + 1);
        EXPECT_TRUE(shown.startsWith(c.path.left(2))) << c.name;
        // With a target, only the text before the two spaces and the arrow is the path part.
        const QString pathPart =
            c.suffix.isEmpty() ? shown : shown.left(shown.indexOf(QStringLiteral("  \u2192")));
        if (c.width >= 150) {
            EXPECT_TRUE(pathPart.endsWith(fileName)) << c.name << ": " << shown.toStdString();
        }
    }
    // The target takes at most a third of the room when the path needs the rest.
    const QString both = CopyListView::fitRowText(metrics, longPath, suffix, 450);
    const qsizetype arrow = both.indexOf(QStringLiteral("  \u2192"));
    ASSERT_GT(arrow, 0);
    EXPECT_LE(metrics.horizontalAdvance(both.mid(arrow)), 450 / 3);
    EXPECT_TRUE(both.left(arrow).endsWith(QStringLiteral("holiday video.avi")));
}

class PathElideTest : public WindowTest {
  public:
    CopyListView* view() const { return m_window.copyListView(); }
    // The tip shown when hovering row `row`.
    QString tipAt(int row) {
        // Any tip left from an earlier call is hidden first, so it is not mistaken for this row's
        // tip.
        QToolTip::hideText();
        (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 1000); // a tip may stay up
        const QPoint at = view()->visualRect(list()->index(row)).center();
        // A synthetic tooltip request at the row's centre, delivered to the viewport where the
        // view handles hover help.
        QHelpEvent help(QEvent::ToolTip, at, view()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view()->viewport(), &help);
        const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return tip;
    }
};

TEST_F(PathElideTest, TheCopyListFitsLongPathsToItsWidthAndTipsTheWholePath) {
    const QString longPath = LongFolder(5) + QStringLiteral("/report 2024.pdf");
    const QString shortPath = QStringLiteral("/tmp/x.txt");
    list()->addPaths({longPath, shortPath}, -1, CopyListModel::AddMode::AddOnly);
    // Dock mode makes the list narrow enough that the long path has to be cut.
    m_window.setDockMode(true);
    m_window.updateListSummary();

    const QString shown = view()->shownText(0);
    EXPECT_NE(shown, longPath);
    EXPECT_TRUE(shown.contains(kEllipsis));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/report 2024.pdf"))) << shown.toStdString();
    EXPECT_LE(view()->fontMetrics().horizontalAdvance(shown), view()->viewport()->width());
    EXPECT_EQ(view()->shownText(1), shortPath);
    EXPECT_EQ(view()->horizontalScrollBar()->maximum(), 0) << "the list never scrolls sideways";
    // Rows are as wide as the list.
    EXPECT_EQ(view()->visualRect(list()->index(0)).width(), view()->viewport()->width());

    // A cut row's tip is the whole path, a newline, then the list's summary.
    EXPECT_EQ(tipAt(0), longPath + QLatin1Char('\n') + list()->summary());
    EXPECT_EQ(tipAt(1), list()->summary()) << "a row that fits keeps the list's own tip";

    // A path too long for the smallest list but short enough for a larger one shows whole there.
    QString middle = QStringLiteral("/m");
    while (view()->fontMetrics().horizontalAdvance(middle) < view()->viewport()->width() + 40)
        middle += QStringLiteral("/folder");
    middle += QStringLiteral("/end.txt");
    list()->addPaths({middle}, -1, CopyListModel::AddMode::AddOnly);
    EXPECT_NE(view()->shownText(2), middle);
    // The larger standard size widens the list; the row text is refitted later, hence the wait.
    m_window.setStandardSize({700, 300});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view()->shownText(2) == middle; }))
        << view()->shownText(2).toStdString();
    EXPECT_EQ(tipAt(2), list()->summary());
}

TEST_F(PathElideTest, TenThousandLongEntriesAreShownFittedFromTopToBottom) {
    QStringList paths;
    paths.reserve(10000);
    for (int i = 0; i < 10000; ++i)
        paths.append(LongFolder(4) + QStringLiteral("/file %1.bin").arg(i));
    list()->addPaths(paths, -1, CopyListModel::AddMode::AddOnly);
    m_window.setDockMode(true);
    ASSERT_EQ(list()->count(), 10000);
    // First, middle and last rows; processing events after scrollTo lets the layout settle before
    // reading the row.
    for (int row : {0, 4999, 9999}) {
        view()->scrollTo(list()->index(row));
        QApplication::processEvents();
        const QString shown = view()->shownText(row);
        EXPECT_TRUE(shown.endsWith(QStringLiteral("/file %1.bin").arg(row))) << shown.toStdString();
        EXPECT_TRUE(view()->viewport()->rect().intersects(view()->visualRect(list()->index(row)))) << row;
    }
    EXPECT_EQ(view()->horizontalScrollBar()->maximum(), 0);
}

TEST_F(PathElideTest, PanesCutLongNamesInTheMiddleAndDoNotScrollSideways) {
    // 80 'n' characters plus " end.txt" give an 88-character name, far wider than either pane.
    const QString longName = QString(80, QLatin1Char('n')) + QStringLiteral(" end.txt");
    MakeFiles(m_driveA, {longName});
    m_window.refresh();
    ASSERT_TRUE(pane()->names().contains(longName));
    // Both the file pane and the folder pane must cut in the middle and never scroll sideways.
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(pane()), static_cast<QAbstractItemView*>(m_window.folderPane())}) {
        EXPECT_EQ(view->textElideMode(), Qt::ElideMiddle) << view->objectName().toStdString();
        EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0) << view->objectName().toStdString();
    }
    const int row = pane()->names().indexOf(longName);
    // The long name's row spans exactly the viewport, not its natural text width.
    EXPECT_EQ(pane()->visualRect(pane()->model()->index(row, 0)).width(), pane()->viewport()->width());
}

} // namespace

} // namespace vxn::gui
