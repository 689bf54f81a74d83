/*
 * Drives the real ResizerWindow through its child controls, found by object name: Text1 holds the
 * path, tent0 and tent1 hold the range, Command3 ("Ok") adds a part to List1, Command1 and
 * Command4 delete parts, Command2 starts the split, Label1 shows the status and Label6 the part
 * size. The fixture writes a 10-byte source "0123456789". Gate plugs into SplitOptions::afterChunk
 * to hold the split's thread at a chosen chunk, so a test can act while a split is in progress and
 * then release it or end the window.
 */
#include "resizer/window/resizerwindow.h"
#include "tests/resizer/patternbytes.h"
#include "tests/support/tempdir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

using resizer::ResizerWindow;
using resizer::SplitOptions;
using resizer::test::PatternBytes;
using vxn::test::Exists;
using vxn::test::TempDir;
using vxn::test::TryReadFile;

namespace {

// Every named control of the window, used for the accessible-name check and the layout checks.
const char* const kControls[] = {"Text1",  "List1",    "Picture1", "Label1",   "Label2",
                                 "Label3", "Label4",   "Label5",   "Label6",   "tent0",
                                 "tent1",  "Command1", "Command2", "Command3", "Command4"};

// The real window, driven through its controls the way a user drives it.
class Window {
  public:
    // The options are passed to the window, which lets Gate hold its split at a chosen chunk.
    explicit Window(const std::string& commandLine, SplitOptions options = {})
        : m_window(std::make_unique<ResizerWindow>(QString::fromStdString(commandLine), std::move(options))) {
    }

    ResizerWindow& widget() { return *m_window; }
    // Destroying the window runs its destructor while a split may still be running; one test
    // expects that destructor to wait for the split to stop.
    void destroy() { m_window.reset(); }

    template <class T> T* get(const char* name) const {
        // findChild searches all descendants for the object name. A missing control throws, so a
        // renamed control fails the test with its name instead of a null dereference.
        auto* control = m_window->findChild<T*>(name);
        if (!control)
            throw std::runtime_error(std::string("no control ") + name);
        return control;
    }
    // A label is tried first, then a line edit, then a button; get throws if the name is none of
    // these.
    QString text(const char* name) const {
        if (auto* label = m_window->findChild<QLabel*>(name))
            return label->text();
        if (auto* field = m_window->findChild<QLineEdit*>(name))
            return field->text();
        return get<QAbstractButton>(name)->text();
    }
    // setText emits textChanged, and the window reacts to that signal, so the status and the hex
    // rule update as they would on typing.
    void setText(const char* name, const QString& text) { get<QLineEdit>(name)->setText(text); }
    void setPath(const std::string& path) { setText("Text1", QString::fromStdString(path)); }
    void setRange(const QString& from, const QString& to) {
        setText("tent0", from);
        setText("tent1", to);
    }
    void click(const char* name) { get<QAbstractButton>(name)->click(); }
    // Filling both fields and pressing Ok is how a user adds one part.
    void addPart(const QString& from, const QString& to) {
        setRange(from, to);
        click("Command3");
    }
    // The row is selected directly without a click, so only the selection changes.
    void select(int row) { get<QListWidget>("List1")->item(row)->setSelected(true); }
    QString status() const { return text("Label1"); }
    QStringList parts() const {
        QStringList texts;
        const auto* list = get<QListWidget>("List1");
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    // Command2 is disabled for the whole split, which makes its state the signal that a split is
    // running.
    bool splitRunning() const { return !get<QPushButton>("Command2")->isEnabled(); }
    // Presses "Start Spltting" and waits until the split has finished.
    void split() {
        click("Command2");
        // qWaitFor keeps processing events while it polls, for up to 20 s. EXPECT records a
        // timeout without ending the test.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !splitRunning(); }, 20000));
    }

  private:
    std::unique_ptr<ResizerWindow> m_window;
};

// Holds a split after a given chunk until let go, or until the split is asked to stop.
struct Gate {
    // The count covers every chunk of every part, so holdAt counts across part boundaries.
    std::atomic<int> chunks{0};
    std::atomic<bool> open{false};
    // The 1-based chunk after which the split is held; only this one chunk holds.
    int holdAt = 1;

    static SplitOptions options(const std::shared_ptr<Gate>& gate, std::size_t chunkBytes) {
        SplitOptions options;
        options.chunkBytes = chunkBytes;
        // The lambda holds a copy of the shared pointer, so the Gate outlives the test body for as
        // long as the window keeps the options. It runs on the split's thread and, at chunk
        // holdAt, polls every millisecond until open or stop is set.
        options.afterChunk = [gate](const std::atomic<bool>& stop) {
            if (++gate->chunks == gate->holdAt)
                while (!gate->open && !stop)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        return options;
    }
};

// Members are built in declaration order. m_dir and m_content therefore exist before m_source
// writes the file, and moving m_source above them would break that.
class ResizerWindowTest : public ::testing::Test {
  protected:
    std::string part(int n) const { return m_source + ".block" + std::to_string(n); }

    TempDir m_dir;
    const std::string m_content = "0123456789";
    const std::string m_source = m_dir.write("video.avi", m_content);
};

TEST_F(ResizerWindowTest, ControlsCarryTheirNamesTextsAndAccessibleNames) {
    Window window(m_source);
    EXPECT_EQ(window.widget().windowTitle(), "Copy Part of file");
    const struct {
        const char* name;
        QString text;
    } texts[] = {
        {"Text1", QString::fromStdString(m_source)},
        {"Label1", "10 bytes"},
        {"Label2", "File begins from 1"},
        {"Label3", "To enter HEX value type H"},
        {"Label4", " Make part from"},
        {"Label5", " to"},
        {"Label6", "Part size: 1"},
        {"tent0", "1"},
        {"tent1", "1"},
        {"Command1", "Delete selected part"},
        {"Command2", "Start Spltting"},
        {"Command3", "Ok"},
        {"Command4", "Delete All parts"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(window.text(t.name), t.text) << t.name;
    // An empty accessible name fails the test for any control.
    for (const char* name : kControls)
        EXPECT_FALSE(window.get<QWidget>(name)->accessibleName().isEmpty()) << name;
    EXPECT_TRUE(window.get<QPushButton>("Command2")->font().bold());
    EXPECT_TRUE(window.parts().isEmpty());
}

TEST_F(ResizerWindowTest, WindowHasAFixedSizeAndNoControlOverlapsAnother) {
    Window window(m_source);
    window.widget().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.widget()));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(window.widget().minimumSize(), window.widget().maximumSize());
    // A long status must not widen the window.
    const QSize size = window.widget().size();
    // A 300-character path and a part up to the int64 maximum make the status as long as it can
    // get, and the window size must still stay the same.
    window.setPath(m_dir.file(std::string(300, 'x')));
    window.addPart("1", "9223372036854775807");
    QApplication::processEvents();
    EXPECT_EQ(window.widget().size(), size);

    for (const char* a : kControls) {
        const QWidget* first = window.get<QWidget>(a);
        // Each control must lie fully inside its parent, and it is compared only with controls
        // that share that parent, since geometry is relative to the parent.
        EXPECT_TRUE(first->parentWidget()->rect().contains(first->geometry())) << a << " is cut off";
        for (const char* b : kControls) {
            const QWidget* second = window.get<QWidget>(b);
            if (first != second && first->parentWidget() == second->parentWidget()) {
                EXPECT_FALSE(first->geometry().intersects(second->geometry())) << a << " overlaps " << b;
            }
        }
    }
}

TEST_F(ResizerWindowTest, PathFieldShowsTheSizeOfEveryPathItIsGiven) {
    const std::string mebibyte = m_dir.write("mebibyte", std::string(1048576, 'x'));
    Window window("");
    EXPECT_EQ(window.status(), "no file") << "an empty command line names no file";
    const struct {
        std::string path;
        const char* status;
    } cases[] = {
        {m_source, "10 bytes"},    {mebibyte, "1048576 bytes"}, {m_dir.file("missing"), "no file"},
        {m_dir.path(), "no file"}, {m_source, "10 bytes"},      {"", "no file"},
    };
    for (const auto& c : cases) {
        window.setPath(c.path);
        EXPECT_EQ(window.status(), c.status) << c.path;
    }
}

TEST_F(ResizerWindowTest, PositionFieldsConvertHexAndShowThePartSize) {
    const struct {
        const char* field;
        const char* typed;
        const char* fieldAfter;
        const char* label;
    } cases[] = {
        {"tent1", "10h", "16", "Part size: 16"},
        {"tent1", "1Fh", "31", "Part size: 31"},
        {"tent1", "FFh", "255", "Part size: 255"},
        {"tent1", "ffH", "255", "Part size: 255"},
        {"tent1", "FFFFFFFFh", "-1", "no part size"},
        {"tent1", "100000000h", "4294967296", "Part size: 4294967296"},
        {"tent1", "10000000000000000h", "10000000000000000h", "Part size: 10000000000000000"},
        {"tent0", "h", "0", "no part size"},
        {"tent0", "5h", "5", "no part size"}, // 5 to 1
        {"tent1", "4", "4", "Part size: 4"},
        {"tent1", "abc", "abc", "no part size"},
    };
    // Each case gets a new window, so the other field keeps its default of 1.
    for (const auto& c : cases) {
        Window window(m_source);
        auto* field = window.get<QLineEdit>(c.field);
        field->clear();
        // The rule runs after every key, so "10h" passes through "1" and "10" before h turns it
        // into "16".
        QTest::keyClicks(field, c.typed); // typed key by key, the rule runs on every change
        EXPECT_EQ(field->text(), c.fieldAfter) << c.field << " typed " << c.typed;
        EXPECT_EQ(window.text("Label6"), c.label) << c.field << " typed " << c.typed;
    }
}

TEST_F(ResizerWindowTest, OkAddsValidPartsOnly) {
    Window window(m_source);
    const struct {
        const char* from;
        const char* to;
        const char* added; // nullptr: nothing added
    } cases[] = {
        {"1", "1", "from 1 to 1 with size 1"},
        {"5", "4", nullptr},
        {"0", "3", nullptr},
        {"abc", "3", nullptr},
        {"1", "xyz", nullptr},
        {"2.5", "3.5", "from 2 to 4 with size 3"},
        {"Ah", "14h", "from 10 to 20 with size 11"}, // hex suffix converted before Ok
        {"3", "3000000000", "from 3 to 3000000000 with size 2999999998"},
    };
    QStringList expected;
    for (const auto& c : cases) {
        window.addPart(c.from, c.to);
        if (c.added)
            expected << c.added;
        EXPECT_EQ(window.parts(), expected) << c.from << " to " << c.to;
    }
    // Four of the eight cases were valid. The status joins the size and the count with three
    // spaces.
    EXPECT_EQ(window.status(), "10 bytes   4 parts");
}

TEST_F(ResizerWindowTest, SplitWritesTheFirstByte) {
    Window window(m_source);
    window.addPart("1", "1");
    window.split();
    EXPECT_EQ(TryReadFile(part(1)), "0");
    // The status from the last block copied stays after the split.
    EXPECT_EQ(window.status(), "Copying block 1 from 1");
    EXPECT_EQ(window.parts(), QStringList{"from 1 to 1 with size 1"}) << "a split keeps the list";
}

TEST_F(ResizerWindowTest, FocusReturnsToStartSplttingAfterASplit) {
    Window window(m_source);
    window.widget().show();
    // The window must be active for setFocus to take effect, so the focus check below means
    // something.
    QApplication::setActiveWindow(&window.widget());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.widget()));
    window.addPart("1", "1");
    auto* start = window.get<QPushButton>("Command2");
    start->setFocus();
    window.split();
    EXPECT_TRUE(start->hasFocus());
    EXPECT_FALSE(window.get<QLineEdit>("Text1")->hasSelectedText());
}

TEST_F(ResizerWindowTest, DeletingTheSelectedPartRenumbersTheRest) {
    Window window(m_source);
    window.addPart("1", "2");
    window.addPart("3", "5");
    window.addPart("6", "10");
    // Row 1 is the second part (3 to 5). The remaining parts become blocks 1 and 2, so block 2
    // holds 6 to 10 and no block 3 is written.
    window.select(1);
    window.click("Command1");
    EXPECT_EQ(window.parts(), (QStringList{"from 1 to 2 with size 2", "from 6 to 10 with size 5"}));
    EXPECT_EQ(window.status(), "10 bytes   2 parts");
    window.split();
    EXPECT_EQ(TryReadFile(part(1)), "01");
    EXPECT_EQ(TryReadFile(part(2)), "56789");
    EXPECT_FALSE(Exists(part(3)));
}

TEST_F(ResizerWindowTest, DeleteWithoutSelectionOnlyShowsThePartsStatus) {
    Window window(m_source);
    window.addPart("1", "2");
    window.addPart("3", "4");
    // Going to a missing path and back resets the status to the size alone, so the check below
    // shows that Command1 without a selection adds the part count.
    window.setPath(m_source + "x");
    window.setPath(m_source);
    ASSERT_EQ(window.status(), "10 bytes");
    window.click("Command1");
    EXPECT_EQ(window.parts().size(), 2);
    EXPECT_EQ(window.status(), "10 bytes   2 parts");
    window.click("Command4");
    EXPECT_TRUE(window.parts().isEmpty());
    EXPECT_EQ(window.status(), "10 bytes   0 parts");
}

TEST_F(ResizerWindowTest, PartListChangesWithoutAFileSayNoFile) {
    Window window(m_dir.file("missing"));
    window.addPart("1", "4");
    // Without a file the part count is still shown after "no file".
    EXPECT_EQ(window.status(), "no file   1 parts");
    window.click("Command4");
    EXPECT_EQ(window.status(), "no file   0 parts");
}

TEST_F(ResizerWindowTest, SecondSplitOverwritesThePartFilesOfTheFirst) {
    Window window(m_source);
    window.addPart("1", "8");
    window.split();
    ASSERT_EQ(TryReadFile(part(1)), "01234567");
    // Command4 empties the list. The second split writes block 1 again, and its 2 bytes replace
    // the earlier 8.
    window.click("Command4");
    window.addPart("3", "4");
    window.split();
    EXPECT_EQ(TryReadFile(part(1)), "23");
}

TEST_F(ResizerWindowTest, MissingFileSaysNoFileAndWritesNothing) {
    Window window(m_source);
    window.addPart("1", "1");
    window.setPath(m_dir.file("missing"));
    EXPECT_EQ(window.status(), "no file");
    window.split();
    // The lowercase "no file" comes from the path field and the capitalized "No file" from the
    // split, and no part file is written under either name.
    EXPECT_EQ(window.status(), "No file");
    EXPECT_FALSE(Exists(m_dir.file("missing.block1")));
    EXPECT_FALSE(Exists(part(1)));
}

TEST_F(ResizerWindowTest, VanishedSourceIsAnErrorUntilItIsBack) {
    Window window(m_source);
    window.addPart("2", "3");
    // The file is removed after the window measured it, so only the split finds it gone and writes
    // nothing.
    ASSERT_EQ(std::remove(m_source.c_str()), 0);
    window.split();
    EXPECT_EQ(window.status(), "Error reading file");
    EXPECT_FALSE(Exists(part(1)));

    // The new 6-byte source gives bytes 2 to 3 as "bc", so the window reads the file again on each
    // split.
    m_dir.write("video.avi", "abcdef");
    window.split();
    EXPECT_EQ(window.status(), "Copying block 1 from 1");
    EXPECT_EQ(TryReadFile(part(1)), "bc");
}

TEST_F(ResizerWindowTest, PartsPastTheEndHoldOnlyTheBytesTheFileHasAndSaySo) {
    Window window(m_source);
    window.addPart("8", "15");
    window.addPart("11", "12");
    window.addPart("1", "2");
    window.split();
    EXPECT_EQ(TryReadFile(part(1)), "789");
    EXPECT_EQ(TryReadFile(part(2)), "");
    EXPECT_EQ(TryReadFile(part(3)), "01");
    // Part 1 (8 to 15) gets 3 of its 8 bytes and part 2 (11 to 12) starts past the end with 0 of
    // 2, while part 3 is complete and is not named.
    EXPECT_EQ(window.status(), "Copying block 3 from 3 - the file ends early: part 1 has 3 of 8 bytes, "
                               "part 2 has 0 of 2 bytes");
}

TEST_F(ResizerWindowTest, NothingTheUserDoesDisturbsASplitInProgress) {
    const std::string content = PatternBytes(40);
    const std::string source = m_dir.write("long", content);
    auto gate = std::make_shared<Gate>();
    // With the default holdAt of 1 the split is held after the first 4-byte chunk of part 1.
    Window window(source, Gate::options(gate, 4));
    window.addPart("1", "20");
    window.addPart("21", "40");
    window.click("Command2");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return gate->chunks >= 1 && window.status() == "Copying block 1 from 2"; }));

    EXPECT_TRUE(window.get<QLineEdit>("Text1")->isReadOnly());
    for (const char* name : {"tent0", "tent1", "Command1", "Command2", "Command3", "Command4"})
        EXPECT_FALSE(window.get<QWidget>(name)->isEnabled()) << name;
    // Typing, selecting and clicking every button while the split is held must change nothing, as
    // the three checks below confirm.
    QTest::keyClicks(window.get<QLineEdit>("Text1"), "x");
    window.select(0);
    window.click("Command1");
    window.click("Command4");
    window.click("Command3");
    window.click("Command2");
    EXPECT_EQ(window.get<QLineEdit>("Text1")->text().toStdString(), source);
    EXPECT_EQ(window.parts().size(), 2);
    EXPECT_EQ(window.status(), "Copying block 1 from 2");

    // Releasing the gate lets the rest of both parts be copied, after which every control is
    // enabled again.
    gate->open = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.splitRunning(); }));
    EXPECT_EQ(TryReadFile(source + ".block1"), content.substr(0, 20));
    EXPECT_EQ(TryReadFile(source + ".block2"), content.substr(20, 20));
    EXPECT_EQ(window.status(), "Copying block 2 from 2");
    EXPECT_FALSE(window.get<QLineEdit>("Text1")->isReadOnly());
    for (const char* name : {"tent0", "tent1", "Command1", "Command2", "Command3", "Command4"})
        EXPECT_TRUE(window.get<QWidget>(name)->isEnabled()) << name;
}

TEST_F(ResizerWindowTest, EndingTheWindowDuringASplitStopsItAndRemovesTheUnfinishedPart) {
    const std::string content = PatternBytes(40);
    const std::string source = m_dir.write("long", content);
    // The same run is ended once by close() and once by the destructor, each with a fresh gate and
    // window.
    for (const bool destroy : {false, true}) {
        auto gate = std::make_shared<Gate>();
        // Part 1 has 20 bytes, which is 5 chunks of 4, so chunk 6 is the first chunk of part 2.
        gate->holdAt = 6; // the first chunk of part 2; part 1 is 5 chunks
        Window window(source, Gate::options(gate, 4));
        window.widget().show();
        window.addPart("1", "20");
        window.addPart("21", "40");
        // A third part covering the whole file is never started, so block 3 must not exist.
        window.addPart("1", "40");
        window.click("Command2");
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate->chunks >= 6; }));
        if (destroy)
            window.destroy();
        else
            EXPECT_TRUE(window.widget().close());
        // close() and the destructor return only once the split has stopped.
        EXPECT_EQ(gate->chunks, 6) << (destroy ? "destroy" : "close");
        EXPECT_EQ(TryReadFile(source + ".block1"), content.substr(0, 20));
        EXPECT_FALSE(Exists(source + ".block2"));
        EXPECT_FALSE(Exists(source + ".block3"));
        // Removing block 1 makes the second round prove that its own split rewrote the file.
        std::remove((source + ".block1").c_str());
    }
}

} // namespace
