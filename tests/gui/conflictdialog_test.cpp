// The conflict dialog: what it tells about both files, long paths, the focus on Skip, and the
// existing file that cannot be resumed (the reason is shown and only Rewrite or Skip is offered).

#include "gui/batch/conflictdialog.h"
#include "tests/gui/testfiles.h"

#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace vxn::gui {

namespace {

// The object names of all six answer buttons, first row then second, so each loop over this array
// covers every button of the dialog.
const char* const kButtons[] = {"Command1", "Command2", "Command3", "Command6", "Command5", "Command4"};

// Builds a question whose existing file (2097152 bytes) is shorter than the source (5000000
// bytes); an empty refusal yields the dialog without Label4 and with all six buttons enabled, as
// the tests below check.
vxn::ConflictQuestion Question(const std::string& refusal) {
    vxn::ConflictQuestion q;
    q.sourcePath = "/media/card/video.mts";
    q.partialPath = "/home/u/out/video.mts.vx";
    q.sourceSize = 5000000;
    q.partialSize = 2097152;
    q.resumeRefusal = refusal;
    return q;
}

// A missing label yields a text naming it rather than a null dereference, so the failure shows up
// in the messages of the contains and startsWith checks.
QString LabelText(const ConflictDialog& dialog, const char* name) {
    const QLabel* label = dialog.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// Formats with the default QLocale in its short form, so the expected date follows whatever locale
// the test runs under.
QString ShortDate(std::int64_t seconds) {
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(seconds), QLocale::ShortFormat);
}

// Returns null when no button has that name; only the first test asserts against null before using
// the result.
QPushButton* Button(const ConflictDialog& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(QLatin1String(name));
}

// Shows the dialog (not modally: the test goes on) and waits until it has the focus.
void ShowDialog(ConflictDialog& dialog) {
    dialog.show();
    // The focus checks on Skip need an active dialog, so activation is asked for and then awaited.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

} // namespace

TEST(ConflictDialogTest, ARefusalIsShownAboveTheButtonsAndOnlyRewriteOrSkipIsOffered) {
    const std::string refusal =
        "The existing file differs from the source before position 2097152: it cannot be resumed.";
    ConflictDialog dialog(Question(refusal), nullptr);
    ShowDialog(dialog);

    // Label4 is the line that holds the refusal text.
    auto* why = dialog.findChild<QLabel*>(QStringLiteral("Label4"));
    ASSERT_NE(why, nullptr);
    EXPECT_EQ(why->text(), QString::fromStdString(refusal));
    EXPECT_TRUE(why->isVisible());
    EXPECT_TRUE(why->wordWrap());
    const QLabel* partial = dialog.findChild<QLabel*>(QStringLiteral("Label3"));
    // The reason sits no higher than the bottom of Label3, the existing file's line.
    EXPECT_GE(why->geometry().top(), partial->geometry().bottom());

    for (const char* name : kButtons) {
        QPushButton* button = Button(dialog, name);
        ASSERT_NE(button, nullptr) << name;
        // Command2 and Command5 are the two Resume buttons, for this file and for all files; these
        // alone are expected to be disabled.
        const bool resume = QLatin1String(name) == QLatin1String("Command2") ||
                            QLatin1String(name) == QLatin1String("Command5");
        EXPECT_EQ(button->isEnabled(), !resume) << name;
        // Skip alone is the default button: Enter changes nothing on disk.
        EXPECT_EQ(button->isDefault(), QLatin1String(name) == QLatin1String("Command3")) << name;
        // Below the reason, and whole inside the dialog.
        EXPECT_GT(button->geometry().top(), why->geometry().bottom()) << name;
        // rect() is in the dialog's own coordinates, as a child's geometry is, so this demands
        // that the whole button lies inside, not just overlaps.
        EXPECT_TRUE(dialog.rect().contains(button->geometry())) << name;
    }
    EXPECT_EQ(QApplication::focusWidget(), Button(dialog, "Command3")) << "the focus starts on Skip";

    // A press on Resume, by mouse or by its key, gives no answer: the dialog stays.
    QTest::mouseClick(Button(dialog, "Command2"), Qt::LeftButton);
    // click() presses the button the way its key does; a disabled button emits nothing.
    Button(dialog, "Command5")->click();
    EXPECT_TRUE(dialog.isVisible());
    // result() keeps its initial 0 because no done() ran, and answer() keeps its Skip default.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(dialog.answer().decision, vxn::ConflictDecision::Skip);
}

TEST(ConflictDialogTest, WithARefusalTheOfferedAnswersStillAnswer) {
    struct Case {
        const char* button;
        vxn::ConflictDecision decision;
        vxn::ApplyToAllChoice all;
    };
    // Each offered answer with the decision and apply-to-all choice it must give; the disabled
    // Resume buttons are left out.
    const Case cases[] = {
        {"Command1", vxn::ConflictDecision::Rewrite, vxn::ApplyToAllChoice::None},
        {"Command3", vxn::ConflictDecision::Skip, vxn::ApplyToAllChoice::None},
        {"Command6", vxn::ConflictDecision::Rewrite, vxn::ApplyToAllChoice::RewriteAll},
        {"Command4", vxn::ConflictDecision::Skip, vxn::ApplyToAllChoice::SkipAll},
    };
    for (const Case& c : cases) {
        // A fresh dialog per case, because a click accepts and so ends the previous one.
        ConflictDialog dialog(Question("differs"), nullptr);
        ShowDialog(dialog);
        QTest::mouseClick(Button(dialog, c.button), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.button;
        EXPECT_EQ(dialog.answer().decision, c.decision) << c.button;
        EXPECT_EQ(dialog.answer().applyToAll, c.all) << c.button;
    }
}

TEST(ConflictDialogTest, WithoutARefusalAllSixAnswersAreOfferedInTheirTwoRows) {
    // With no refusal Label4 is not created at all, so findChild returns null rather than a hidden
    // label.
    ConflictDialog dialog(Question(""), nullptr);
    ShowDialog(dialog);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("Label4")), nullptr);
    // The dialog grows to fit its text, but never below its old size.
    EXPECT_GE(dialog.width(), 420);
    EXPECT_GE(dialog.height(), 176);
    // Rewrite, Resume, Skip from left to right, once above and for all files below.
    const char* const rows[2][3] = {{"Command1", "Command2", "Command3"},
                                    {"Command6", "Command5", "Command4"}};
    const QLabel* existing = dialog.findChild<QLabel*>(QStringLiteral("Label3"));
    // Checks every button against its neighbours: the same top as its row's first button, a left
    // edge past the previous button's right edge, and in the second row a top below the button
    // above it.
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QPushButton* button = Button(dialog, rows[row][column]);
            const QString name = QLatin1String(rows[row][column]);
            EXPECT_TRUE(button->isEnabled()) << name.toStdString();
            EXPECT_TRUE(dialog.rect().contains(button->geometry())) << name.toStdString();
            // Each button is at least 124 pixels wide and lies below Label3, the existing file's
            // line.
            EXPECT_GE(button->width(), 124) << name.toStdString();
            EXPECT_GT(button->y(), existing->geometry().bottom()) << name.toStdString();
            EXPECT_EQ(button->y(), Button(dialog, rows[row][0])->y()) << name.toStdString();
            if (column > 0) {
                EXPECT_GT(button->x(), Button(dialog, rows[row][column - 1])->geometry().right())
                    << name.toStdString();
            }
            if (row > 0) {
                EXPECT_GT(button->y(), Button(dialog, rows[0][column])->geometry().bottom())
                    << name.toStdString();
            }
        }
    }
    // Command5 is the middle of the second row, Resume for all files, so one click answers Resume
    // with ResumeAll.
    QTest::mouseClick(Button(dialog, "Command5"), Qt::LeftButton);
    EXPECT_EQ(dialog.answer().decision, vxn::ConflictDecision::Resume);
    EXPECT_EQ(dialog.answer().applyToAll, vxn::ApplyToAllChoice::ResumeAll);
}

TEST(ConflictDialogTest, ShowsSizeDateOfBothFilesAndWhetherTheExistingOneIsUnfinished) {
    // 2024-03-01 14:05 and 2023-11-20 08:30 UTC: far enough apart to differ in any locale's short form.
    constexpr std::int64_t kSourceTime = 1709301900;
    constexpr std::int64_t kExistingTime = 1700469000;
    struct Case {
        const char* name;
        bool unfinished;
        std::int64_t sourceModified, partialModified;
        std::int64_t sourceSize, partialSize;
        QStringList source;   // expected in the source's lines (Label2, Label5)
        QStringList existing; // expected in the existing file's lines (Label3, Label6)
        QString notExisting;  // must not be said of the existing file
    };
    // Sizes are shown exactly and in MB of 1048576 bytes with one decimal: 5000000 / 1048576 =
    // 4.77, shown as 4.8; 2097152 is exactly 2.0 and 7340032 exactly 7.0. The second case has an
    // existing file larger than the source that is not unfinished, so it is called complete. A
    // value of -1 means unknown: the third case expects "size unknown" and "date unknown" and no
    // "modified" at all.
    const Case cases[] = {
        {"unfinished copy",
         true,
         kSourceTime,
         kExistingTime,
         5000000,
         2097152,
         {"5000000 bytes", "4.8 MB", "modified " + ShortDate(kSourceTime)},
         {"2097152 bytes", "2.0 MB", "modified " + ShortDate(kExistingTime), "unfinished copy"},
         "complete file"},
        {"complete file",
         false,
         kSourceTime,
         kExistingTime,
         5000000,
         7340032,
         {"5000000 bytes", "4.8 MB"},
         {"7340032 bytes", "7.0 MB", "modified " + ShortDate(kExistingTime), "complete file"},
         "unfinished"},
        {"nothing known",
         false,
         -1,
         -1,
         -1,
         -1,
         {"size unknown", "date unknown"},
         {"size unknown", "date unknown", "complete file"},
         "modified"},
    };
    for (const Case& c : cases) {
        vxn::ConflictQuestion q = Question("");
        q.partialIsUnfinished = c.unfinished;
        q.sourceModified = c.sourceModified;
        q.partialModified = c.partialModified;
        q.sourceSize = c.sourceSize;
        q.partialSize = c.partialSize;
        ConflictDialog dialog(q, nullptr);
        ShowDialog(dialog);
        // Each file's two labels are joined so one contains() finds a part on either line; the
        // path must come first.
        const QString source = LabelText(dialog, "Label2") + '\n' + LabelText(dialog, "Label5");
        const QString existing = LabelText(dialog, "Label3") + '\n' + LabelText(dialog, "Label6");
        EXPECT_TRUE(source.startsWith(QString::fromStdString(q.sourcePath))) << c.name;
        EXPECT_TRUE(existing.startsWith(QString::fromStdString(q.partialPath))) << c.name;
        for (const QString& part : c.source)
            EXPECT_TRUE(source.contains(part)) << c.name << ": " << part.toStdString() << " in\n"
                                               << source.toStdString();
        for (const QString& part : c.existing)
            EXPECT_TRUE(existing.contains(part)) << c.name << ": " << part.toStdString() << " in\n"
                                                 << existing.toStdString();
        // notExisting is the opposite state's word, so an unfinished file is never also called
        // complete, and the other way round.
        EXPECT_FALSE(existing.contains(c.notExisting)) << c.name << ": " << existing.toStdString();
        for (const char* name : {"Label5", "Label6"}) {
            const QLabel* label = dialog.findChild<QLabel*>(QLatin1String(name));
            EXPECT_TRUE(label->isVisible()) << c.name << " " << name;
            // Label5 and Label6 carry their text as accessible name, so a screen reader speaks
            // what is shown.
            EXPECT_EQ(label->accessibleName(), label->text()) << c.name << " " << name;
            EXPECT_TRUE(dialog.rect().contains(label->geometry())) << c.name << " " << name;
        }
    }
}

TEST(ConflictDialogTest, LongPathsKeepTheirFileNamesAndTheWholePathInTheTip) {
    QString deep = QStringLiteral("/media/backup");
    // Forty folders of about 26 characters each make a path of over a thousand characters, which
    // can only fit elided.
    for (int i = 0; i < 40; ++i)
        deep += QStringLiteral("/folder-with-a-long-name-%1").arg(i);
    vxn::ConflictQuestion q = Question("");
    q.sourcePath = (deep + QStringLiteral("/holiday-film-final.mts")).toStdString();
    q.partialPath = (deep + QStringLiteral("/out/holiday-film-final.mts.vx")).toStdString();
    ConflictDialog dialog(q, nullptr);
    ShowDialog(dialog);

    const QRect screen = dialog.screen()->availableGeometry();
    EXPECT_LE(dialog.frameGeometry().width(), screen.width());
    EXPECT_LE(dialog.frameGeometry().height(), screen.height());
    // geometry() excludes the frame, so this checks that the client area lies on the available
    // screen, while the two checks above bound the framed size.
    EXPECT_TRUE(screen.contains(dialog.geometry())) << "the dialog stays on its screen";

    const std::pair<const char*, std::string> lines[] = {{"Label2", q.sourcePath}, {"Label3", q.partialPath}};
    for (const auto& [name, path] : lines) {
        const QLabel* label = dialog.findChild<QLabel*>(QLatin1String(name));
        const QString full = QString::fromStdString(path);
        // The name after the last slash, which must stay visible followed by " - " while the
        // folders between are elided.
        const QString fileName = full.mid(full.lastIndexOf('/') + 1);
        EXPECT_TRUE(label->text().contains(fileName + QStringLiteral(" - "))) << label->text().toStdString();
        EXPECT_TRUE(label->text().startsWith(QStringLiteral("/media/"))) << label->text().toStdString();
        EXPECT_TRUE(label->text().contains(QChar(0x2026))) << "elided in the middle";
        // Nothing is cut off: the shown text fits the label, and the label the dialog.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
            << name;
        EXPECT_TRUE(dialog.rect().contains(label->geometry())) << name;
        EXPECT_EQ(label->toolTip(), full) << name;
        // queryAccessibleInterface takes a non-const QObject*, hence the cast.
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(const_cast<QLabel*>(label));
        ASSERT_NE(spoken, nullptr);
        // The accessible name starts with the full, unelided path, unlike the label's text.
        EXPECT_TRUE(spoken->text(QAccessible::Name).startsWith(full)) << name;
    }

    // Made wider, the dialog shows more of the path; the file name stays.
    const QLabel* source = dialog.findChild<QLabel*>(QStringLiteral("Label2"));
    const qsizetype before = source->text().size();
    dialog.resize(dialog.width() + 200, dialog.height());
    // Lets the resize event reach the dialog so the labels are elided again for the new width
    // before their text is read.
    QCoreApplication::processEvents();
    EXPECT_GT(source->text().size(), before);
    EXPECT_TRUE(source->text().contains(QStringLiteral("holiday-film-final.mts - ")));
}

TEST(ConflictDialogTest, TheFocusAndEnterStartOnSkip) {
    // Runs both with an empty refusal, all six buttons enabled, and with one, both Resume buttons
    // disabled.
    for (const std::string refusal : {"", "differs"}) {
        ConflictDialog dialog(Question(refusal), nullptr);
        ShowDialog(dialog);
        EXPECT_EQ(QApplication::focusWidget(), Button(dialog, "Command3")) << refusal;
        for (const char* name : kButtons)
            EXPECT_EQ(Button(dialog, name)->isDefault(), QLatin1String(name) == QLatin1String("Command3"))
                << refusal << " " << name;
        // Enter, even with the focus moved on to Rewrite, answers Skip for this file only.
        for (int i = 0; i < 6 && QApplication::focusWidget() != Button(dialog, "Command1"); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), Button(dialog, "Command1")) << refusal;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << refusal;
        // Skip, the default button, answers although Rewrite has the focus, and with no
        // apply-to-all choice.
        EXPECT_EQ(dialog.answer().decision, vxn::ConflictDecision::Skip) << refusal;
        EXPECT_EQ(dialog.answer().applyToAll, vxn::ApplyToAllChoice::None) << refusal;
    }
}

} // namespace vxn::gui
