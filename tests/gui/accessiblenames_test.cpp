// What assistive technology reads from the main window follows what the window shows: the Copy
// button's caption, the status line's text, the target field, the speed indicator.

#include "tests/gui/windowfixture.h"

#include <QAccessible>
#include <QLabel>
#include <QMenuBar>

namespace vxn::gui {

namespace {

// Returns the requested accessible text for an object, or a marker when Qt has no accessible
// interface for it. A widget without one then fails the comparison instead of crashing the test.
QString Spoken(QObject* object, QAccessible::Text text) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(text) : QStringLiteral("<not accessible>");
}

class AccessibleNamesTest : public WindowTest {
  protected:
    // Exposes the window as a BatchWindow, so the running state and the status text are set
    // through that interface rather than through the window's own type.
    BatchWindow& batchView() { return m_window; }
};

} // namespace

TEST_F(AccessibleNamesTest, TheCopyButtonIsNamedByItsCaption) {
    QPushButton* copy = m_window.copyButton();
    const struct {
        bool running;
        const char* caption;
    } states[] = {{true, "Stop!"}, {false, "Copy"}, {true, "Stop!"}, {false, "Copy"}};
    for (const auto& s : states) {
        batchView().showBatchRunning(s.running);
        EXPECT_EQ(copy->text(), QLatin1String(s.caption));
        EXPECT_EQ(Spoken(copy, QAccessible::Name), QLatin1String(s.caption));
        EXPECT_EQ(Spoken(copy, QAccessible::Description).isEmpty(), !s.running) << s.caption;
    }
}

TEST_F(AccessibleNamesTest, TheStatusLineIsNamedStatusAndDescribedByItsText) {
    QLabel* status = m_window.statusLine();
    for (const QString& text : {QStringLiteral("Copying a.txt 2 of 7 [120 KB/s]"),
                                QStringLiteral("No files selected!"), QString()}) {
        batchView().showStatus(text);
        EXPECT_EQ(status->text(), text);
        EXPECT_EQ(Spoken(status, QAccessible::Name), QStringLiteral("Status"));
        EXPECT_EQ(Spoken(status, QAccessible::Description), text);
    }
}

TEST_F(AccessibleNamesTest, TheTargetFieldAndTheAddButtonReadWhatTheyShow) {
    m_window.setTargetFolder(QStringLiteral("/media/backup/photos"));
    EXPECT_EQ(Spoken(m_window.targetField(), QAccessible::Name), QStringLiteral("Target folder"));
    EXPECT_EQ(Spoken(m_window.targetField(), QAccessible::Value), QStringLiteral("/media/backup/photos"));

    // Dock mode is set both ways, and in each mode the spoken name must match whatever text the
    // Add button shows.
    for (bool dock : {true, false}) {
        m_window.setDockMode(dock);
        EXPECT_EQ(Spoken(m_window.addButton(), QAccessible::Name), m_window.addButton()->text()) << dock;
    }
}

TEST_F(AccessibleNamesTest, TheSpeedIndicatorIsNamedByItsCaption) {
    QAction* indicator = menus().speedLimitIndicator;
    indicator->setVisible(true);
    indicator->setText(QStringLiteral("Limit: 250 KB/s"));
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(m_window.menuBar());
    ASSERT_NE(bar, nullptr);
    QAccessibleInterface* item = nullptr;
    // The indicator is a QAction on the menu bar, so its accessible item is found among the bar's
    // children by the object it wraps.
    for (int i = 0; i < bar->childCount(); ++i)
        if (bar->child(i) && bar->child(i)->object() == indicator)
            item = bar->child(i);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("Limit: 250 KB/s"));
    // Renaming the indicator after the lookup checks that the same item reports the new caption
    // without a fresh query.
    indicator->setText(QStringLiteral("Limit: 80 KB/s"));
    EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("Limit: 80 KB/s"));
}

} // namespace vxn::gui
