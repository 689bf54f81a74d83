// "Clear List" and "Remove Selected" ask before they make the journal forget copies that have
// started (entries with a target), and only then.

#include "gui/window/listcommands.h"
#include "tests/gui/windowfixture.h"

#include <optional>

namespace vxn::gui {

namespace {

using Mode = CopyListModel::AddMode;

// The fixture fills the list with a mix of started and not-started entries, so both commands have
// pending copies to count.
class ListCommandsTest : public WindowTest {
  protected:
    // /a /b /c /d /e, all checked and recorded; the copies of /b, /d and /e have started.
    void fillList() {
        // Each path is added checked and recorded in the journal, which journalSources() reads
        // back later.
        list()->addPaths({"/a", "/b", "/c", "/d", "/e"}, -1, Mode::AddCheckedAndRecord);
        // Rows 1, 3 and 4 are /b, /d and /e; each target is "/t" followed by the source, e.g. /t/b
        // for /b.
        for (int row : {1, 3, 4})
            list()->setTarget(list()->idAt(row), "/t" + list()->sourceAt(row));
        ASSERT_EQ(list()->pendingCount(), 3);
    }
};

} // namespace

TEST_F(ListCommandsTest, TheQuestionNamesHowManyPendingCopiesAreForgotten) {
    // The count picks the wording: 3 gives "copies … their … files … them", and 1 gives "copy …
    // its … file … it".
    EXPECT_EQ(ListCommands::forgetQuestion(3),
              QStringLiteral("3 pending copies will be forgotten; their partial files stay on disk. "
                             "Remove them from the list?"));
    EXPECT_EQ(ListCommands::forgetQuestion(1),
              QStringLiteral("1 pending copy will be forgotten; its partial file stays on disk. "
                             "Remove it from the list?"));
}

TEST_F(ListCommandsTest, AskOnlyWhenPendingCopiesWouldBeDroppedAndKeepEverythingOnNo) {
    struct Case {
        const char* name;
        // A pointer to the MainMenus member holding the action lets one table drive both commands.
        QAction* MainMenus::*command;
        QList<int> unchecked;       // rows unchecked before the command
        std::optional<bool> answer; // the user's answer; none: the default is taken
        int asked;                  // pending copies named in the question, 0: no question
        QStringList left;           // the list (and the journal) afterwards
    };
    const QStringList all{"/a", "/b", "/c", "/d", "/e"};
    // Remove Selected acts on checked rows. With rows 3 and 4 unchecked only /b is a checked
    // pending copy, so the question names 1, and Yes keeps the unchecked /d and /e. With rows 1, 3
    // and 4 unchecked no pending copy is affected, so nothing is asked and the checked /a and /c
    // go.
    const Case cases[] = {
        {"clear, answered No", &MainMenus::clearList, {}, false, 3, all},
        {"clear, default", &MainMenus::clearList, {}, std::nullopt, 3, all},
        {"clear, answered Yes", &MainMenus::clearList, {}, true, 3, {}},
        {"remove, one pending checked, No", &MainMenus::removeSelected, {3, 4}, false, 1, all},
        {"remove, one pending checked, Yes", &MainMenus::removeSelected, {3, 4}, true, 1, {"/d", "/e"}},
        {"remove, all checked, default", &MainMenus::removeSelected, {}, std::nullopt, 3, all},
        {"remove, no pending checked",
         &MainMenus::removeSelected,
         {1, 3, 4},
         std::nullopt,
         0,
         {"/b", "/d", "/e"}},
    };
    for (const Case& c : cases) {
        // The fixture lives across the whole loop, so each case first empties the list and the
        // recorded questions.
        list()->clear();
        m_prompt.yesNoQuestions.clear();
        fillList();
        list()->setCheckedRows(c.unchecked, false);
        // With no answer queued the prompt takes its default; the default cases keeping everything
        // shows that default is No.
        if (c.answer)
            m_prompt.yesNoAnswers = {*c.answer};
        QStringList listWhileAsked;
        // The list is captured at the moment the question is asked, to prove nothing was dropped
        // before the answer.
        m_prompt.whileAsking = [&] { listWhileAsked = list()->texts(); };

        (menus().*c.command)->trigger();

        // The lambda captures a local by reference, so it is cleared here before that local goes
        // out of scope.
        m_prompt.whileAsking = nullptr;
        m_prompt.yesNoAnswers.clear();
        if (c.asked == 0) {
            EXPECT_TRUE(m_prompt.yesNoQuestions.isEmpty()) << c.name;
        } else {
            ASSERT_EQ(m_prompt.yesNoQuestions.size(), 1) << c.name;
            const auto& q = m_prompt.yesNoQuestions.front();
            EXPECT_EQ(q.label, ListCommands::forgetQuestion(c.asked)) << c.name;
            // The question's title is the command's caption with its '&' mnemonic marker removed.
            EXPECT_EQ(q.title, (menus().*c.command)->text().remove('&')) << c.name;
            EXPECT_EQ(q.defaultText, QStringLiteral("No")) << c.name;
            EXPECT_EQ(listWhileAsked, all) << c.name << ": asked before anything was dropped";
        }
        EXPECT_EQ(list()->texts(), c.left) << c.name;
        // The journal must match the list: No keeps every recorded entry, and Yes forgets exactly
        // the removed ones.
        EXPECT_EQ(journalSources(), c.left) << c.name;
    }
}

TEST_F(ListCommandsTest, CheckedPendingCountCountsOnlyEntriesBothCheckedAndStarted) {
    fillList();
    // Each pair gives the rows left unchecked and the expected count. Unchecking only the
    // unstarted rows 0 and 2 keeps 3, unchecking row 1 gives 2, and unchecking every started row
    // gives 0.
    const std::pair<QList<int>, int> cases[] = {
        {{}, 3}, {{0, 2}, 3}, {{1}, 2}, {{1, 3, 4}, 0}, {{0, 1, 2, 3, 4}, 0}};
    for (const auto& [unchecked, expected] : cases) {
        // Every row is checked again first, so each case starts from all checked.
        list()->setCheckedRows({0, 1, 2, 3, 4}, true);
        list()->setCheckedRows(unchecked, false);
        // Every case unchecks a different number of rows, so printing the size is enough to tell
        // which case failed.
        EXPECT_EQ(list()->checkedPendingCount(), expected) << unchecked.size();
    }
}

} // namespace vxn::gui
