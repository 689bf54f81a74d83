// The conflict dialog when the existing file cannot be resumed: the reason is shown and only
// Rewrite or Skip is offered. Without such a reason the dialog is as it always was.

#include "gui/batch/conflictdialog.h"
#include "tests/gui/testfiles.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vxn::gui {

namespace {

const char* const kButtons[] = {"Command1", "Command2", "Command3", "Command6", "Command5", "Command4"};

vxn::ConflictQuestion Question(const std::string& refusal) {
    vxn::ConflictQuestion q;
    q.sourcePath = "/media/card/video.mts";
    q.partialPath = "/home/u/out/video.mts.vx";
    q.sourceSize = 5000000;
    q.partialSize = 2097152;
    q.resumeRefusal = refusal;
    return q;
}

QPushButton* Button(const ConflictDialog& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(QLatin1String(name));
}

// Shows the dialog (not modally: the test goes on) and waits until it has the focus.
void ShowDialog(ConflictDialog& dialog) {
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

} // namespace

TEST(ConflictDialogTest, ARefusalIsShownAboveTheButtonsAndOnlyRewriteOrSkipIsOffered) {
    const std::string refusal =
        "The existing file differs from the source before position 2097152: it cannot be resumed.";
    ConflictDialog dialog(Question(refusal), nullptr);
    ShowDialog(dialog);

    auto* why = dialog.findChild<QLabel*>(QStringLiteral("Label4"));
    ASSERT_NE(why, nullptr);
    EXPECT_EQ(why->text(), QString::fromStdString(refusal));
    EXPECT_TRUE(why->isVisible());
    EXPECT_TRUE(why->wordWrap());
    const QLabel* partial = dialog.findChild<QLabel*>(QStringLiteral("Label3"));
    EXPECT_GE(why->geometry().top(), partial->geometry().bottom());

    for (const char* name : kButtons) {
        QPushButton* button = Button(dialog, name);
        ASSERT_NE(button, nullptr) << name;
        const bool resume = QLatin1String(name) == QLatin1String("Command2") ||
                            QLatin1String(name) == QLatin1String("Command5");
        EXPECT_EQ(button->isEnabled(), !resume) << name;
        EXPECT_FALSE(button->isDefault()) << name;
        // Below the reason, and whole inside the dialog.
        EXPECT_GT(button->geometry().top(), why->geometry().bottom()) << name;
        EXPECT_TRUE(dialog.rect().contains(button->geometry())) << name;
    }
    EXPECT_EQ(QApplication::focusWidget(), Button(dialog, "Command3")) << "the focus starts on Skip";

    // A press on Resume, by mouse or by its key, gives no answer: the dialog stays.
    QTest::mouseClick(Button(dialog, "Command2"), Qt::LeftButton);
    Button(dialog, "Command5")->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(dialog.answer().decision, vxn::ConflictDecision::Skip);
}

TEST(ConflictDialogTest, WithARefusalTheOfferedAnswersStillAnswer) {
    struct Case {
        const char* button;
        vxn::ConflictDecision decision;
        vxn::ApplyToAllChoice all;
    };
    const Case cases[] = {
        {"Command1", vxn::ConflictDecision::Rewrite, vxn::ApplyToAllChoice::None},
        {"Command3", vxn::ConflictDecision::Skip, vxn::ApplyToAllChoice::None},
        {"Command6", vxn::ConflictDecision::Rewrite, vxn::ApplyToAllChoice::RewriteAll},
        {"Command4", vxn::ConflictDecision::Skip, vxn::ApplyToAllChoice::SkipAll},
    };
    for (const Case& c : cases) {
        ConflictDialog dialog(Question("differs"), nullptr);
        ShowDialog(dialog);
        QTest::mouseClick(Button(dialog, c.button), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.button;
        EXPECT_EQ(dialog.answer().decision, c.decision) << c.button;
        EXPECT_EQ(dialog.answer().applyToAll, c.all) << c.button;
    }
}

TEST(ConflictDialogTest, WithoutARefusalTheDialogIsUnchanged) {
    ConflictDialog dialog(Question(""), nullptr);
    ShowDialog(dialog);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("Label4")), nullptr);
    EXPECT_EQ(dialog.size(), QSize(420, 176));
    const std::pair<const char*, QPoint> places[] = {
        {"Command1", {12, 108}}, {"Command2", {148, 108}}, {"Command3", {284, 108}},
        {"Command6", {12, 140}}, {"Command5", {148, 140}}, {"Command4", {284, 140}},
    };
    for (const auto& [name, place] : places) {
        EXPECT_TRUE(Button(dialog, name)->isEnabled()) << name;
        EXPECT_EQ(Button(dialog, name)->pos(), place) << name;
    }
    QTest::mouseClick(Button(dialog, "Command5"), Qt::LeftButton);
    EXPECT_EQ(dialog.answer().decision, vxn::ConflictDecision::Resume);
    EXPECT_EQ(dialog.answer().applyToAll, vxn::ApplyToAllChoice::ResumeAll);
}

} // namespace vxn::gui
