// The batch's summary as a message from the tray icon, for a window hidden in the tray.

#include "engine/copy/batchsummary.h"
#include "gui/batch/batchcontroller.h"
#include "shell/trayicon.h"
#include "tests/shell/trayfixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace vxn::shell {

namespace {

// Adds to TrayTest a real copy of one small file, so a batch runs to its end.
class TraySummaryTest : public TrayTest {
  public:
    // Puts one file on the copy list and copies it; true when the batch ended.
    bool copyOneFile() {
        // Only the source folder is made here; the target folder out is not, yet the first test
        // finds the copied file in it.
        QDir().mkpath(path(QStringLiteral("in")));
        QFile source(path(QStringLiteral("in/a.txt")));
        // Five bytes are written and checked, so the later size check of the copy has a known
        // number.
        if (!source.open(QIODevice::WriteOnly) || source.write("alpha") != 5)
            return false;
        source.close();
        window()->setTargetFolder(path(QStringLiteral("out")));
        window()->addToCopyList(source.fileName(), 0, gui::CopyListModel::AddMode::AddCheckedAndRecord);
        // The spy is made before the press, so a batch that ends within pressCopy is still
        // counted.
        QSignalSpy finished(window()->batch(), &gui::BatchController::finished);
        static_cast<gui::AppWindow*>(window())->pressCopy();
        // count() covers a batch already finished when pressCopy returns; otherwise this waits up
        // to 20 seconds for the signal.
        return finished.count() == 1 || finished.wait(20000);
    }
};

} // namespace

TEST_F(TraySummaryTest, ABatchEndingWhileTheWindowIsInTheTraySaysWhatItDid) {
    startWithTray();
    minimise();
    ASSERT_FALSE(window()->isVisible());
    // The spy keeps each message's title, text and icon as arguments 0, 1 and 2, which the checks
    // below read.
    QSignalSpy messages(tray(), &TrayIcon::messageShown);
    ASSERT_TRUE(copyOneFile());
    ASSERT_EQ(messages.count(), 1);
    // The expected text is formatted from the batch's own last summary, so the test leans on the
    // wording only for its Done: start.
    const QString summary = QString::fromStdString(vxn::FormatBatchSummary(window()->batch()->lastSummary()));
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Done: ")));
    EXPECT_EQ(messages[0][0].toString(), QStringLiteral("Vexanor"));
    EXPECT_EQ(messages[0][1].toString(), summary);
    EXPECT_EQ(messages[0][2].value<QSystemTrayIcon::MessageIcon>(), QSystemTrayIcon::Information);
    EXPECT_EQ(QFile(path(QStringLiteral("out/a.txt"))).size(), 5);
}

TEST_F(TraySummaryTest, ABatchEndingWhileTheWindowIsShownSaysNothingFromTheTray) {
    startWithTray();
    ASSERT_TRUE(window()->isVisible());
    QSignalSpy messages(tray(), &TrayIcon::messageShown);
    ASSERT_TRUE(copyOneFile());
    EXPECT_EQ(messages.count(), 0);
    // With the window shown, the summary goes to the status line instead.
    EXPECT_TRUE(window()->statusLine()->text().startsWith(QStringLiteral("Done: ")));
}

TEST_F(TraySummaryTest, TheMessageNeedsAHiddenWindowAndTheIconAndWarnsOfFailures) {
    struct Case {
        const char* name;
        bool toTray;
        bool hide;
        std::int64_t failed;
        int messages;
        QSystemTrayIcon::MessageIcon icon;
    };
    // Only a hidden window with the icon on gets a message, and a failed count above zero turns
    // its icon to a warning; the {} icons are never compared, as those cases expect no message.
    const Case cases[] = {
        {"in the tray", true, true, 0, 1, QSystemTrayIcon::Information},
        {"in the tray, failures", true, true, 2, 1, QSystemTrayIcon::Warning},
        {"shown", true, false, 2, 0, {}},
        {"hidden without the icon", false, true, 0, 0, {}},
    };
    for (const Case& c : cases) {
        // Each case starts the program again with its own ToTray value.
        startWithTray(c.toTray);
        if (c.hide)
            window()->hide();
        QSignalSpy messages(tray(), &TrayIcon::messageShown);
        vxn::BatchSummary summary;
        summary.copied = 3;
        summary.skipped = 1;
        summary.failed = c.failed;
        // Called directly, with no batch run; copied 3 and skipped 1 stay the same in every case.
        tray()->showBatchSummary(summary);
        ASSERT_EQ(messages.count(), c.messages) << c.name;
        if (c.messages == 0)
            continue;
        EXPECT_EQ(messages[0][1].toString(), QString::fromStdString(vxn::FormatBatchSummary(summary)))
            << c.name;
        EXPECT_EQ(messages[0][2].value<QSystemTrayIcon::MessageIcon>(), c.icon) << c.name;
    }
}

} // namespace vxn::shell
