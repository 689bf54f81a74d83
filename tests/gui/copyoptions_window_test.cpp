// The options that steer how files are copied (damage maps, verify after copy) from the Options
// menu to the copy session, and the batch's summary on the status line.

#include "engine/copy/batchsummary.h"
#include "engine/copy/copysession.h"
#include "engine/copy/reportlog.h"
#include "gui/batch/batchcontroller.h"
#include "tests/gui/windowfixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTimer>

namespace vxn::gui {

namespace {

// Every test copies into an "out" folder inside the fixture's temp folder.
class CopyOptionsWindowTest : public WindowTest {
  public:
    CopyOptionsWindowTest() {
        m_out = m_tmp.filePath(QStringLiteral("out"));
        m_window.setTargetFolder(m_out);
    }
    BatchController* batch() const { return m_window.batch(); }
    // Copies the files of drive A with these names; true when the batch ended.
    bool copy(const QStringList& names) {
        // Clears the selection first, so only the named files are copied.
        pane()->clearSelection();
        selectFiles(names);
        // The spy is made before the click, so a batch that ends quickly is still counted.
        QSignalSpy finished(batch(), &BatchController::finished);
        QTest::mouseClick(m_window.copyButton(), Qt::LeftButton);
        // The batch must stop running before the time limit and must have sent finished exactly
        // once.
        return WaitFor([&] { return !batch()->running(); }, 20000) && finished.count() == 1;
    }

    QString m_out;
};

// Ties each menu item, its WindowOptions field and its CopySession getter together through member
// pointers, so one loop can check that all three agree.
struct OptionItem {
    const char* name;
    const char* caption;
    QAction* MainMenus::*item;
    bool platform::WindowOptions::*option;
    bool (vxn::CopySession::*inSession)() const;
    bool byDefault;
};

// Only damage maps is on by default; verify and safe names start off.
const OptionItem kItems[] = {
    {"mnuOpMap", "Write &Damage Maps", &MainMenus::writeDamageMaps, &platform::WindowOptions::damageMaps,
     &vxn::CopySession::writeDamageMaps, true},
    {"mnuOpVerify", "&Verify After Copy", &MainMenus::verifyAfterCopy,
     &platform::WindowOptions::verifyAfterCopy, &vxn::CopySession::verifyAfterCopy, false},
    {"mnuOpSafeNames", "Safe &Names on FAT and NTFS", &MainMenus::safeNames,
     &platform::WindowOptions::safeNames, &vxn::CopySession::safeNames, false},
};

} // namespace

TEST_F(CopyOptionsWindowTest, TheItemsSitUnderOptionsAdvancedCheckedAsTheirDefaults) {
    for (const OptionItem& o : kItems) {
        // Reads the action through the member pointer.
        QAction* item = menus().*o.item;
        ASSERT_NE(item, nullptr) << o.name;
        EXPECT_EQ(item->objectName(), QLatin1String(o.name));
        EXPECT_EQ(item->text(), QLatin1String(o.caption)) << o.name;
        EXPECT_TRUE(item->isCheckable()) << o.name;
        EXPECT_TRUE(menus().optionsAdvancedMenu->actions().contains(item)) << o.name;
        EXPECT_EQ(item->isChecked(), o.byDefault) << o.name;
        EXPECT_EQ(m_window.options().*o.option, o.byDefault) << o.name;
        // Calls the session getter through the member-function pointer, so the live session starts
        // with the default too.
        EXPECT_EQ((batch()->session().*o.inSession)(), o.byDefault) << o.name;
    }
}

TEST_F(CopyOptionsWindowTest, EachItemSwitchesItsOptionAloneAndTheSessionFollows) {
    for (const OptionItem& o : kItems) {
        const platform::WindowOptions before = m_window.options();
        QSignalSpy changed(&m_window, &AppWindow::optionsChanged);
        (menus().*o.item)->trigger();
        // The whole struct is compared below, so any other field that changed would fail the test;
        // exactly one option flips.
        platform::WindowOptions expected = before;
        expected.*o.option = !o.byDefault;
        EXPECT_EQ(m_window.options(), expected) << o.name;
        ASSERT_EQ(changed.count(), 1) << o.name;
        // optionsChanged carries the full new options as its first argument.
        EXPECT_EQ(changed.first().first().value<platform::WindowOptions>(), expected) << o.name;
        EXPECT_EQ((menus().*o.item)->isChecked(), !o.byDefault) << o.name;
        EXPECT_EQ((batch()->session().*o.inSession)(), !o.byDefault) << o.name;

        (menus().*o.item)->trigger();
        EXPECT_EQ(m_window.options(), before) << o.name;
        EXPECT_EQ((batch()->session().*o.inSession)(), o.byDefault) << o.name;
    }
}

// Notify is checked only against the window options and the menu.
TEST_F(CopyOptionsWindowTest, NotifyIsOnByDefaultAndSwitchesItsOptionAlone) {
    QAction* item = menus().notify;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->objectName(), QStringLiteral("mnuOpNotify"));
    EXPECT_EQ(item->text(), QStringLiteral("N&otify When the Window Is Behind"));
    EXPECT_TRUE(menus().optionsAdvancedMenu->actions().contains(item));
    EXPECT_TRUE(item->isChecked());
    const platform::WindowOptions before = m_window.options();
    EXPECT_TRUE(before.notify);
    item->trigger();
    platform::WindowOptions expected = before;
    expected.notify = false;
    EXPECT_EQ(m_window.options(), expected);
}

TEST_F(CopyOptionsWindowTest, KeepTheComputerAwakeIsOnByDefaultAndTheInhibitorFollowsIt) {
    QAction* item = menus().keepAwake;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->objectName(), QStringLiteral("mnuOpKeepAwake"));
    EXPECT_EQ(item->text(), QStringLiteral("&Keep the Computer Awake While Copying"));
    EXPECT_TRUE(menus().optionsAdvancedMenu->actions().contains(item));
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(m_window.options().keepAwake);
    // Keep-awake drives whether the batch's inhibitor is enabled, both ways.
    EXPECT_TRUE(batch()->inhibitor().enabled());
    item->trigger();
    EXPECT_FALSE(m_window.options().keepAwake);
    EXPECT_FALSE(batch()->inhibitor().enabled());
    item->trigger();
    EXPECT_TRUE(batch()->inhibitor().enabled());
}

TEST_F(CopyOptionsWindowTest, LoadedOptionsSetTheMarksAndTheNextBatchCopiesWithThem) {
    MakeFiles(m_driveA, {QStringLiteral("d.txt")});
    m_window.refresh();
    platform::WindowOptions loaded = m_window.options();
    loaded.damageMaps = false;
    loaded.verifyAfterCopy = true;
    // setOptions must update the menu marks as well as the stored options.
    m_window.setOptions(loaded);
    EXPECT_FALSE(menus().writeDamageMaps->isChecked());
    EXPECT_TRUE(menus().verifyAfterCopy->isChecked());

    // The starting values are the opposite of what is expected, so if started never fires the
    // checks below fail.
    bool maps = true, verify = false;
    // Reads the session at the moment the batch starts, which is when the copy takes its settings.
    QObject::connect(batch(), &BatchController::started, &m_window, [&] {
        maps = batch()->session().writeDamageMaps();
        verify = batch()->session().verifyAfterCopy();
    });
    ASSERT_TRUE(copy({QStringLiteral("d.txt")}));
    EXPECT_FALSE(maps);
    EXPECT_TRUE(verify);
}

TEST_F(CopyOptionsWindowTest, TheSummaryIsTheLastStatusAndStaysAfterTheBatch) {
    MakeFiles(m_driveA, {QStringLiteral("d.txt")});
    m_window.refresh();
    ASSERT_TRUE(copy({QStringLiteral("a.txt"), QStringLiteral("d.txt")}));
    // The expected status text is built with the same formatter from the batch's last summary.
    const QString summary = QString::fromStdString(vxn::FormatBatchSummary(batch()->lastSummary()));
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Done: "))) << summary.toStdString();
    EXPECT_EQ(m_window.statusLine()->text(), summary);
    // The report log ends with the summary line, after a closing bracket and a space, and with a
    // CRLF line end.
    EXPECT_TRUE(QString::fromStdString(batch()->session().report().text())
                    .endsWith(QStringLiteral("] ") + summary + QStringLiteral("\r\n")));
    // Nothing that was still queued, and no further tick, replaces it.
    EXPECT_FALSE(m_window.progressTimer()->isActive());
    QTest::qWait(700);
    EXPECT_EQ(m_window.statusLine()->text(), summary);
}

TEST_F(CopyOptionsWindowTest, TheReportLogIsAttachedInTheTestsOwnStateFolder) {
    // XDG_STATE_HOME must be set and must lie outside the home folder's .local, so the test never
    // writes the user's real report log.
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    ASSERT_FALSE(state.isEmpty()) << "the test program's own state folder";
    ASSERT_FALSE(QDir(state).absolutePath().startsWith(QDir::homePath() + QStringLiteral("/.local")));
    EXPECT_EQ(batch()->reportLogPath(), state + QStringLiteral("/VxN/report.log"));
    ASSERT_NE(batch()->session().reportLog(), nullptr);
    EXPECT_EQ(QString::fromStdString(batch()->session().reportLog()->path()), batch()->reportLogPath());

    const QString own = m_tmp.filePath(QStringLiteral("logs/report.log"));
    // Setting a new path attaches the session's report log at that path.
    batch()->setReportLogPath(own);
    EXPECT_EQ(batch()->reportLogPath(), own);
    ASSERT_NE(batch()->session().reportLog(), nullptr);
    EXPECT_EQ(QString::fromStdString(batch()->session().reportLog()->path()), own);
}

} // namespace vxn::gui

namespace vxn::gui {

// How long a copy waits for a network source, and how often it retries sectors that stay
// unreadable: four choices each under Options > Advanced, one marked, and the copy session follows.
TEST_F(CopyOptionsWindowTest, TheChoicesOfAdvancedSubmenusAreMarkedAndTheSessionFollows) {
    // Each case lists a submenu, its four actions with their values, the index of the default, and
    // getters for the window option and the session value; by default waiting is 600 (index 2) and
    // retries are 1 (index 1).
    const struct {
        QMenu* menu;
        const char* name;
        std::array<QAction*, 4> actions;
        std::array<int, 4> values;
        std::size_t byDefault;
        std::function<int()> option;
        std::function<int()> session;
    } cases[] = {
        {menus().waitForSourceMenu,
         "mnuWait",
         menus().waitForSource,
         {0, 60, 600, 3600},
         2,
         [this] { return m_window.options().waitForSource; },
         [this] { return batch()->session().waitForSource(); }},
        {menus().retryPassesMenu,
         "mnuRetry",
         menus().retryPasses,
         {0, 1, 3, 10},
         1,
         [this] { return m_window.options().retryPasses; },
         [this] { return batch()->session().retryPasses(); }},
    };
    for (const auto& c : cases) {
        // Labels every failure with the submenu's name.
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.menu, nullptr);
        EXPECT_EQ(c.menu->objectName(), QString::fromLatin1(c.name));
        EXPECT_TRUE(menus().optionsAdvancedMenu->actions().contains(c.menu->menuAction()));
        EXPECT_TRUE(c.actions[c.byDefault]->isChecked()) << "the default";
        EXPECT_EQ(c.session(), c.values[c.byDefault]);
        // Triggers each choice in turn: the option and the session both take its value, and only
        // that action stays marked, so the choices exclude one another.
        for (std::size_t i = 0; i < 4; ++i) {
            c.actions[i]->trigger();
            EXPECT_EQ(c.option(), c.values[i]);
            EXPECT_EQ(c.session(), c.values[i]);
            for (std::size_t j = 0; j < 4; ++j)
                EXPECT_EQ(c.actions[j]->isChecked(), i == j) << i << " " << j;
        }
    }
}

} // namespace vxn::gui
