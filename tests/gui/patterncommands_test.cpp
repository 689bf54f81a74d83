/*
 * Drives the window's select and deselect by pattern commands through keys and menu actions, and
 * checks the resulting file pane selection or copy list checks. Each test scripts the prompt's
 * replies in m_prompt.answers before triggering a command. The prompt records every question in
 * m_prompt.questions and runs m_prompt.whileAsking while a question is open, which lets the Always
 * on Top tests sample the window layer during the prompt. File pane commands act on the m_driveA
 * listing built in the constructor, and copy list commands are run in dock mode.
 */
#include "gui/copylist/patternselection.h"
#include "tests/gui/windowfixture.h"

namespace vxn::gui {

namespace {

using Mode = CopyListModel::AddMode;

class PatternCommandTest : public WindowTest {
  protected:
    // The names cover a case variant (B.Txt), one digit against a letter and two digits for #, a
    // name with literal brackets, and o.txt, which a bare [old] group matches.
    PatternCommandTest() {
        MakeFiles(m_driveA,
                  {"B.Txt", "file1.txt", "filex.txt", "file10.txt", "[old].txt", "o.txt", "report1.doc"});
        // Without the refresh the pane would not list the files just made, and every pattern would
        // find nothing to select.
        m_window.refresh();
    }
};

// Six routes, two keypad keys and four menu actions, must each ask exactly one question with its
// own title and label and with "*" as the default answer.
TEST_F(PatternCommandTest, EachCommandAsksItsOwnQuestion) {
    struct Case {
        std::function<void(PatternCommandTest&)> run;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        {[](PatternCommandTest& t) { QTest::keyClick(t.pane(), Qt::Key_Plus, Qt::KeypadModifier); },
         "Select files", "Enter pattern to select"},
        {[](PatternCommandTest& t) {
             QTest::keyClick(t.pane(), Qt::Key_Minus, Qt::KeypadModifier | Qt::ShiftModifier);
         },
         "Deselect files", "Enter pattern to deselect"},
        {[](PatternCommandTest& t) { t.menus().selectByPattern->trigger(); }, "Select files",
         "Enter pattern to select"},
        {[](PatternCommandTest& t) { t.menus().deselectByPattern->trigger(); }, "Deselect files",
         "Enter pattern to deselect"},
        {[](PatternCommandTest& t) { t.menus().listSelectByPattern->trigger(); }, "Select in list",
         "Select items by pattern"},
        {[](PatternCommandTest& t) { t.menus().listDeselectByPattern->trigger(); }, "Deselect in list",
         "Deselect items by pattern"},
    };
    pane()->setFocus();
    for (const Case& c : cases) {
        // Clearing per case makes the size check count only the question asked by this case's
        // command.
        m_prompt.questions.clear();
        // A null answer acts as Cancel, so no case leaves a selection behind for the next one.
        m_prompt.answers = {QString()}; // Cancel
        c.run(*this);
        // ASSERT rather than EXPECT, so that questions[0] is never read when no question was
        // asked.
        ASSERT_EQ(m_prompt.questions.size(), 1) << c.title;
        EXPECT_EQ(m_prompt.questions[0].title, QString::fromLatin1(c.title));
        // The label is the short message expanded by promptText into the full help text for the
        // pattern language.
        EXPECT_EQ(m_prompt.questions[0].label, PatternSelection::promptText(QString::fromLatin1(c.message)));
        EXPECT_EQ(m_prompt.questions[0].defaultText, QStringLiteral("*"));
    }
}

// No answer is scripted here, so the default "*" is taken and every listed row must end up
// selected.
TEST_F(PatternCommandTest, TheDefaultAnswerSelectsEveryFile) {
    pane()->setFocus();
    QTest::keyClick(pane(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(pane()->selectedRows().size(), pane()->listCount());
}

TEST_F(PatternCommandTest, FilePanePatternsSelectAndDeselectMatchesOnly) {
    struct Case {
        QStringList before;
        bool select;
        const char* pattern;
        QStringList after;
    };
    // The case "[[]old].txt" matches the literal name [old].txt, while "[old].txt" is a
    // one-character group that matches only o.txt. A deselect leaves unmatched rows selected, and
    // an empty answer (Cancel) or a malformed "[abc" leaves the earlier selection as it was.
    const Case cases[] = {
        {{},
         true,
         "*.TXT",
         {"[old].txt", "a.txt", "b.txt", "B.Txt", "c.txt", "file1.txt", "file10.txt", "filex.txt", "o.txt"}},
        {{}, true, "file#.txt", {"file1.txt"}},
        {{"report1.doc"}, true, "[[]old].txt", {"[old].txt", "report1.doc"}},
        {{}, true, "[old].txt", {"o.txt"}},
        {{"a.txt", "b.txt"}, false, "a*", {"b.txt"}},
        {{"a.txt"}, false, "c*", {"a.txt"}},
        {{"a.txt"}, true, "", {"a.txt"}},     // Cancel
        {{"a.txt"}, true, "[abc", {"a.txt"}}, // malformed
    };
    for (const Case& c : cases) {
        // This clears whatever the previous case left, so each case starts from c.before alone.
        pane()->setRowsSelected(pane()->selectedRows(), false);
        selectFiles(c.before);
        m_prompt.answers = {QString::fromLatin1(c.pattern)};
        (c.select ? menus().selectByPattern : menus().deselectByPattern)->trigger();
        QStringList expected = c.after;
        QStringList got = selectedFiles();
        // Both lists are sorted case-insensitively so that the comparison does not depend on the
        // order in which the pane lists its rows.
        expected.sort(Qt::CaseInsensitive);
        got.sort(Qt::CaseInsensitive);
        EXPECT_EQ(got, expected) << c.pattern;
    }
}

// Copy list patterns are tested against the full path, so "report*" fails on "/docs/report1.doc"
// and only "*report*" matches.
TEST_F(PatternCommandTest, CopyListPatternsMatchTheWholePath) {
    list()->addPaths({"/docs/report1.doc", "/docs/Notes.TXT", "/other/report2.doc"}, -1, Mode::AddOnly);
    // The copy list commands are run in dock mode; the last test in this file shows the file pane
    // commands are disabled there.
    m_window.setDockMode(true);
    m_prompt.answers = {QStringLiteral("report*")};
    menus().listSelectByPattern->trigger();
    EXPECT_EQ(checks(), (QList<bool>{false, false, false}));

    m_prompt.answers = {QStringLiteral("*report*")};
    menus().listSelectByPattern->trigger();
    EXPECT_EQ(checks(), (QList<bool>{true, false, true}));
    // The tooltip summary follows the checks: three entries, of which report1.doc and report2.doc
    // are checked.
    EXPECT_EQ(m_window.copyListView()->toolTip(), QStringLiteral("3 files, 2 selected"));

    m_prompt.answers = {QStringLiteral("/other/*")};
    menus().listDeselectByPattern->trigger();
    EXPECT_EQ(checks(), (QList<bool>{true, false, false}));
    // Selecting adds to the existing checks, and "*.txt" reaches Notes.TXT regardless of case.
    m_prompt.answers = {QStringLiteral("*.txt")};
    menus().listSelectByPattern->trigger();
    EXPECT_EQ(checks(), (QList<bool>{true, true, false}));
    EXPECT_EQ(m_window.copyListView()->toolTip(), QStringLiteral("3 files, 2 selected"));
    // Checking entries by pattern must not write any sources to the journal.
    EXPECT_TRUE(journalSources().isEmpty()); // checking touches no journal
}

// The three file pane prompts are expected to run with the window out of the top layer and the two
// list prompts with it still on top. After each prompt the window is back on top.
TEST_F(PatternCommandTest, FilePaneBoxesSuspendAlwaysOnTopAndListBoxesDoNot) {
    menus().alwaysOnTop->trigger(); // Always on Top
    ASSERT_TRUE(m_window.isOnTop());
    QList<bool> onTopWhileAsking;
    m_prompt.whileAsking = [&] { onTopWhileAsking.append(m_window.isOnTop()); };

    pane()->setFocus();
    QTest::keyClick(pane(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_TRUE(m_window.isOnTop());
    menus().deselectByPattern->trigger();
    EXPECT_TRUE(m_window.isOnTop());
    // "[" is malformed, so the selection fails, yet the window must still return to the top layer
    // afterwards.
    m_prompt.answers = {QStringLiteral("[")}; // a failing selection still restores the layer
    menus().selectByPattern->trigger();
    EXPECT_TRUE(m_window.isOnTop());
    m_window.setDockMode(true);
    menus().listSelectByPattern->trigger();
    menus().listDeselectByPattern->trigger();
    // The five samples, in order, come from the keypad plus, Deselect files, the failing Select
    // files, Select in list and Deselect in list.
    EXPECT_EQ(onTopWhileAsking, (QList<bool>{false, false, false, true, true}));
    EXPECT_TRUE(m_window.isOnTop());
}

// A window that was never on top stays in the normal layer during and after a file pane prompt.
TEST_F(PatternCommandTest, WithoutAlwaysOnTopTheBoxesLeaveTheWindowInTheNormalLayer) {
    QList<bool> onTopWhileAsking;
    m_prompt.whileAsking = [&] { onTopWhileAsking.append(m_window.isOnTop()); };
    menus().selectByPattern->trigger();
    EXPECT_EQ(onTopWhileAsking, QList<bool>{false});
    EXPECT_FALSE(m_window.isOnTop());
}

TEST_F(PatternCommandTest, FilePaneCommandsAreUnavailableInDockMode) {
    m_window.setDockMode(true);
    // A disabled QAction ignores trigger(), so neither action asks a question or changes the
    // selection.
    menus().selectByPattern->trigger(); // disabled: triggers nothing
    menus().invertSelection->trigger();
    EXPECT_TRUE(m_prompt.questions.isEmpty());
    EXPECT_TRUE(pane()->selectedRows().isEmpty());
}

} // namespace

} // namespace vxn::gui
