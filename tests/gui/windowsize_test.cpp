// The main window grows from its smallest size: the panes and the copy list take the room, the
// controls below them follow the bottom and right edges, and its size is kept within the screen.

#include "gui/batch/batchwindow.h"
#include "gui/window/clientarea.h"
#include "tests/gui/windowfixture.h"

#include <QLabel>
#include <QScreen>
#include <QToolButton>

namespace vxn::gui {

namespace {

// The client area's smallest size, in pixels; every case below is worked out as growth from it.
constexpr QSize kSmallest(354, 244);

// Searches all descendants by object name; null if none matches, and at() uses the result without
// checking.
QWidget* Control(const MainWindow& w, const char* name) {
    return w.findChild<QWidget*>(QLatin1String(name));
}

class WindowSizeTest : public WindowTest {
  public:
    // Gives the client area `size` and waits until the controls have followed.
    void growTo(const QSize& size) {
        // The client area follows by a resize that the event loop delivers, hence the wait.
        m_window.setStandardSize(size);
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_window.clientArea()->size() == size; }))
            << "client area " << m_window.clientArea()->width() << "x" << m_window.clientArea()->height();
    }
    QRect at(const char* name) const { return Control(m_window, name)->geometry(); }
    QRect available() const { return m_window.screen()->availableGeometry(); }
};

// A maximum larger than the free screen area means the window's size is not capped below it.
TEST_F(WindowSizeTest, StartsAtTheSmallestSizeAndCanGrowAndBeMaximisedInBothModes) {
    for (bool dock : {false, true}) {
        m_window.setDockMode(dock);
        EXPECT_EQ(m_window.clientArea()->size(), kSmallest) << dock;
        EXPECT_EQ(m_window.standardSize(), kSmallest) << dock;
        EXPECT_EQ(m_window.clientArea()->minimumSize(), kSmallest) << dock;
        EXPECT_GT(m_window.maximumWidth(), available().width()) << dock;
        EXPECT_GT(m_window.maximumHeight(), available().height()) << dock;
        const Qt::WindowFlags flags = m_window.windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint)) << dock;
        EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint)) << dock;
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint)) << dock;
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint)) << dock;
    }
    // Always on top re-creates the window with one flag more; the others stay.
    m_window.setAlwaysOnTop(platform::OnTop::Always);
    // The maximise hint must survive the window being re-created with the on-top flag, and again
    // when it is removed.
    EXPECT_TRUE(m_window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    m_window.setAlwaysOnTop(platform::OnTop::Never);
    EXPECT_TRUE(m_window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

TEST_F(WindowSizeTest, EnlargedThePanesAndTheListGrowAndTheRestFollowsTheEdges) {
    // 346 more wide (each column takes 173) and 206 more high.
    growTo({700, 450});
    struct Case {
        const char* name;
        QRect geometry;
    };
    const Case cases[] = {
        {"Drive1", {8, 8, 332, 21}},       {"Dir1", {8, 29, 332, 317}},    {"File1", {349, 8, 342, 338}},
        {"List1", {8, 8, 683, 343}},       {"Label1", {-18, 366, 80, 17}}, {"Text1", {68, 365, 565, 18}},
        {"Image1", {638, 366, 16, 16}},    {"Image3", {659, 365, 16, 16}}, {"Command1", {16, 398, 145, 25}},
        {"Command2", {538, 398, 145, 25}}, {"Label2", {25, 429, 648, 17}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(c.name), c.geometry) << c.name;
    // Only the top left of Label3 is fixed; its size is left open.
    EXPECT_EQ(at("Label3").topLeft(), QPoint(26, 429));

    // Back at the smallest size everything is where it started.
    growTo(kSmallest);
    EXPECT_EQ(at("File1"), QRect(176, 8, 169, 132));
    // Command2 follows both edges: 538-346 = 192 and 398-206 = 192.
    EXPECT_EQ(at("Command2"), QRect(192, 192, 145, 25));
    EXPECT_EQ(at("Label2"), QRect(25, 223, 302, 17));
}

TEST_F(WindowSizeTest, MarginsAndGapsStayAtEverySize) {
    // Odd growths too: the two columns split them without losing or doubling a pixel.
    for (const QSize& size : {QSize(355, 245), QSize(481, 301), QSize(600, 400), QSize(733, 517)}) {
        growTo(size);
        const int w = size.width(), h = size.height();
        const QString at_ = QStringLiteral("%1x%2").arg(w).arg(h);
        const QRect dir = at("Dir1"), file = at("File1"), drive = at("Drive1");
        EXPECT_EQ(drive.width(), dir.width()) << at_.toStdString();
        EXPECT_EQ(file.left() - (dir.left() + dir.width()), 9) << at_.toStdString();
        EXPECT_EQ(w - (file.left() + file.width()), 9) << at_.toStdString();
        // At 700x450, File1 ends at 8+338 = 346, leaving 104; List1 ends at 8+343 = 351, leaving
        // 99.
        EXPECT_EQ(h - (file.top() + file.height()), 104) << at_.toStdString();
        EXPECT_EQ(dir.top() + dir.height(), file.top() + file.height()) << at_.toStdString();
        const QRect list = at("List1");
        EXPECT_EQ(list.topLeft(), QPoint(8, 8));
        EXPECT_EQ(w - (list.left() + list.width()), 9) << at_.toStdString();
        EXPECT_EQ(h - (list.top() + list.height()), 99) << at_.toStdString();
        EXPECT_EQ(w - (at("Command2").left() + at("Command2").width()), 17) << at_.toStdString();
        // These all follow the bottom or right edge: 450-398 = 52, 450-429 = 21, 700-659 = 41,
        // 700-(68+565) = 67.
        EXPECT_EQ(h - at("Command1").top(), 52) << at_.toStdString();
        EXPECT_EQ(h - at("Label2").top(), 21) << at_.toStdString();
        EXPECT_EQ(w - (at("Image3").left()), 41) << at_.toStdString();
        EXPECT_EQ(w - (at("Text1").left() + at("Text1").width()), 67) << at_.toStdString();
    }
}

// At the smallest size the line is 302 wide and 300 inside its border, so a unit is a pixel; at
// 700 it is 646 inside, and 150 of 300 units gives 323.
TEST_F(WindowSizeTest, TheProgressStripStretchesItsUnitsOverTheWiderStatusLine) {
    BatchWindow& batch = m_window;
    batch.setProgressWidth(150);
    EXPECT_EQ(m_window.progressStrip()->width(), 150);
    // The status line is 648 wide at 700: 646 inside its border, half of it for half the units.
    growTo({700, 450});
    EXPECT_EQ(m_window.progressStrip()->width(), 323);
    batch.setProgressWidth(300);
    EXPECT_EQ(m_window.progressStrip()->width(), 646);
    growTo(kSmallest);
    EXPECT_EQ(m_window.progressStrip()->width(), 300);
}

TEST_F(WindowSizeTest, SwitchingModesKeepsTheSizeAndTheListCoversThePanesArea) {
    growTo({640, 420});
    const QRect before = m_window.geometry();
    m_window.setDockMode(true);
    EXPECT_EQ(m_window.geometry(), before);
    EXPECT_EQ(m_window.clientArea()->size(), QSize(640, 420));
    // The list must cover the panes' left, top and right edges; its bottom is not compared, since
    // it ends 5 pixels below them (99 against 104).
    const QRect panes = at("Drive1").united(at("Dir1")).united(at("File1"));
    EXPECT_EQ(at("List1").left(), panes.left());
    EXPECT_EQ(at("List1").top(), panes.top());
    EXPECT_EQ(at("List1").right(), panes.right());
    m_window.setDockMode(false);
    EXPECT_EQ(m_window.geometry(), before);
}

TEST_F(WindowSizeTest, ASizeIsKeptBetweenTheSmallestAndWhatFitsOnTheScreen) {
    const QRect free = available();
    struct Case {
        QSize asked;
        int width;  // 0: as wide as fits
        int height; // 0: as high as fits
    };
    // Below the smallest size a dimension is raised to 354 or 244; -1x-1 counts the same; 100000
    // is cut to what fits on the screen.
    const Case cases[] = {
        {{100, 100}, 354, 244},   {{500, 300}, 500, 300}, {{300, 100000}, 354, 0},
        {{100000, 100000}, 0, 0}, {{-1, -1}, 354, 244},
    };
    for (const Case& c : cases) {
        const std::string asked = std::to_string(c.asked.width()) + "x" + std::to_string(c.asked.height());
        m_window.setStandardSize(c.asked);
        (void)QTest::qWaitFor([&] { return m_window.clientArea()->size() == m_window.standardSize(); });
        const QSize got = m_window.standardSize();
        EXPECT_EQ(m_window.clientArea()->size(), got) << asked;
        if (c.width)
            EXPECT_EQ(got.width(), c.width) << asked;
        else
            EXPECT_GT(got.width(), free.width() * 3 / 4) << asked;
        if (c.height)
            EXPECT_EQ(got.height(), c.height) << asked;
        else
            EXPECT_GT(got.height(), free.height() * 3 / 4) << asked;
        EXPECT_LE(m_window.frameGeometry().width(), free.width()) << asked;
        EXPECT_LE(m_window.frameGeometry().height(), free.height()) << asked;
    }
}

TEST_F(WindowSizeTest, AMaximisedWindowReportsTheSizeItIsRestoredTo) {
    growTo({500, 320});
    m_window.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_window.clientArea()->width() > 500; }));
    // While maximised, standardSize() still reports the 500x320 the window is restored to.
    EXPECT_EQ(m_window.standardSize(), QSize(500, 320));
    // The panes take the whole room of the maximised window.
    EXPECT_EQ(m_window.clientArea()->width() - (at("File1").left() + at("File1").width()), 9);
    m_window.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_window.clientArea()->size() == QSize(500, 320); }));
    EXPECT_EQ(m_window.standardSize(), QSize(500, 320));
}

// In these cases the four anchor shares act on the left, top, right and bottom edges, each moving
// by its share of the growth over the base size.
TEST(ClientAreaPlacement, EdgesMoveByTheirShareOfTheGrowth) {
    const QSize base(100, 50);
    struct Case {
        ClientArea::Anchors anchors;
        QSize size;
        QRect expected;
    };
    const QRect g(10, 5, 20, 10);
    const Case cases[] = {
        {{}, {300, 200}, g},
        {{0, 0, 1, 1}, {300, 200}, {10, 5, 220, 160}},
        {{1, 1, 1, 1}, {300, 200}, {210, 155, 20, 10}},
        {{0.5, 0, 1, 0}, {301, 50}, {111, 5, 120, 10}}, // 100.5 rounds up for both edges alike
        {{0, 0, 0.5, 0}, {301, 50}, {10, 5, 121, 10}},
        {{0, 0, 1, 1}, {80, 40}, g}, // below the base size counts as the base size
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClientArea::placed(g, c.anchors, base, c.size), c.expected)
            << c.size.width() << "x" << c.size.height();

    ClientArea area(base);
    EXPECT_EQ(area.minimumSize(), base);
    EXPECT_EQ(area.sizeHint(), base);
    auto* child = new QWidget(&area);
    area.place(child, g, {0, 0, 1, 1});
    EXPECT_EQ(child->geometry(), g);
    area.show();
    area.resize(160, 70);
    // The layout runs on the shown widget's resize event; growth 60x20 turns (10,5,20,10) into
    // (10,5,80,30).
    EXPECT_TRUE(QTest::qWaitFor([&] { return child->geometry() == QRect(10, 5, 80, 30); }))
        << child->width() << "x" << child->height();
}

} // namespace

} // namespace vxn::gui
