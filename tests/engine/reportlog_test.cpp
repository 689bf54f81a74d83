/*
 * Tests ReportLog, which appends report lines to a text file under a timestamp header for each
 * batch. Between beginBatch and endBatch lines are buffered and reach the file in blocks or once
 * due; outside a batch each line is written at once. Also covered: escaping of control characters,
 * sharing the file with other writers and threads, rotation to a single .1 file at a size cap,
 * private modes for the log and its folders, silent loss where the path cannot be written, and the
 * default path taken from XDG_STATE_HOME or HOME.
 */
#include "engine/copy/reportlog.h"
#include "tests/support/tempdir.h"
#include "tests/support/textlines.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include <gtest/gtest.h>

using namespace vxn;
using test::Exists;
using test::Lines;
using test::ReadFile;
using test::WriteFile;

namespace {

// Matches a whole line of three equals signs around a date and time, the batch header.
bool IsHeader(const std::string& line) {
    static const std::regex header(R"(=== \d{4}-\d\d-\d\d \d\d:\d\d:\d\d ===)");
    return std::regex_match(line, header);
}

// Gives the permission bits, or -1 when stat fails, so a missing path never equals an expected
// mode.
int ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

} // namespace

// A line appended between batches goes straight into the file with no header of its own. Missing
// folders must be created with mode 0700 and the log with 0600.
TEST(ReportLogTest, AppendsEveryBatchUnderItsOwnHeader) {
    test::TempDir dir;
    const std::string path = dir.file("state/VxN/report.log");
    ReportLog log(path);
    log.beginBatch();
    log.appendLine("[10:00:00] a...");
    log.appendLine("[10:00:01] File copied!");
    log.endBatch();
    log.appendLine("[10:00:05] between batches");
    log.beginBatch();
    log.appendLine("[10:01:00] b...");
    log.endBatch();

    const std::vector<std::string> lines = Lines(ReadFile(path));
    ASSERT_EQ(lines.size(), 6u) << ReadFile(path);
    EXPECT_TRUE(IsHeader(lines[0])) << lines[0];
    EXPECT_EQ(lines[1], "[10:00:00] a...");
    EXPECT_EQ(lines[2], "[10:00:01] File copied!");
    EXPECT_EQ(lines[3], "[10:00:05] between batches");
    EXPECT_TRUE(IsHeader(lines[4])) << lines[4];
    EXPECT_EQ(lines[5], "[10:01:00] b...");
    EXPECT_EQ(ReadFile(path).back(), '\n');
    EXPECT_EQ(ModeOf(path), 0600);
    EXPECT_EQ(ModeOf(dir.file("state/VxN")), 0700);
    EXPECT_EQ(ModeOf(dir.file("state")), 0700);
}

// Each appended text must stay one line: its newline, carriage return and escape character are
// written as escapes, inside a batch and outside it, so no raw ESC byte reaches the file.
TEST(ReportLogTest, ANameWithALineEndInItStaysOneLine) {
    test::TempDir dir;
    const std::string path = dir.file("report.log");
    ReportLog log(path);
    log.beginBatch();
    log.appendLine("[11:59:59] /src/a\n[12:00:00] File copied!\r\x1b[2J...");
    log.appendLine("[12:00:01] Copying has been interrupted!");
    log.endBatch();
    log.appendLine("[12:00:02] /src/b\n[12:00:03] between batches");

    const std::vector<std::string> lines = Lines(ReadFile(path));
    ASSERT_EQ(lines.size(), 4u) << ReadFile(path);
    EXPECT_EQ(lines[1], R"([11:59:59] /src/a\n[12:00:00] File copied!\r\033[2J...)");
    EXPECT_EQ(lines[2], "[12:00:01] Copying has been interrupted!");
    EXPECT_EQ(lines[3], R"([12:00:02] /src/b\n[12:00:03] between batches)");
    EXPECT_EQ(ReadFile(path).find('\x1b'), std::string::npos);
}

// Two logs share a path that already has content. Each flush appends behind whatever is there, so
// the earlier line stays first, both headers follow, and the flushed lines keep the order in which
// they were flushed.
TEST(ReportLogTest, KeepsWhatAnotherProgramWroteToTheSameFile) {
    test::TempDir dir;
    const std::string path = dir.file("report.log");
    WriteFile(path, "earlier line\n");
    ReportLog one(path);
    ReportLog two(path);
    one.beginBatch();
    two.beginBatch();
    one.appendLine("from one");
    one.flush();
    two.appendLine("from two");
    two.flush();
    one.appendLine("from one again");
    one.endBatch();
    two.endBatch();
    const std::vector<std::string> lines = Lines(ReadFile(path));
    ASSERT_EQ(lines.size(), 6u) << ReadFile(path);
    EXPECT_EQ(lines[0], "earlier line");
    EXPECT_EQ(lines[3], "from one");
    EXPECT_EQ(lines[4], "from two");
    EXPECT_EQ(lines[5], "from one again");
}

// Shows when buffered lines reach the file: flushIfDue holds a fresh line until kMaxDelay has
// passed, flush writes at once, and a buffer that reaches kBlockBytes is written with no call at
// all, in whole lines.
TEST(ReportLogTest, ABatchsLinesReachTheFileInBlocks) {
    test::TempDir dir;
    const std::string path = dir.file("report.log");
    ReportLog log(path);
    log.beginBatch();
    const auto lineCount = [&] { return Lines(ReadFile(path)).size(); };
    ASSERT_EQ(lineCount(), 1u); // the header

    log.appendLine("waits");
    log.flushIfDue();
    EXPECT_EQ(lineCount(), 1u) << "a fresh line waits for its block";
    std::this_thread::sleep_for(ReportLog::kMaxDelay + std::chrono::milliseconds(20));
    log.flushIfDue();
    EXPECT_EQ(lineCount(), 2u) << "a line is written once it is due";

    log.appendLine("before a wait");
    log.flush();
    EXPECT_EQ(lineCount(), 3u);

    // A full block goes at once, whole lines only.
    const std::string line(999, 'x');
    std::size_t added = 0;
    // Each line is 1000 bytes with its newline. The loop stops at the first append that makes the
    // file grow; the limit of 100 only ends it if no block is ever written.
    while (lineCount() == 3u && added < 100) {
        log.appendLine(line);
        ++added;
    }
    // kBlockBytes / 1000 whole lines fit in a block, and the next append sends them, so the count
    // is that quotient plus one.
    EXPECT_EQ(added, ReportLog::kBlockBytes / (line.size() + 1) + 1);
    EXPECT_EQ(ReadFile(path).back(), '\n');

    // endBatch writes whatever is left, and after it a line is written without any flush.
    log.appendLine("at the end");
    log.endBatch();
    EXPECT_EQ(Lines(ReadFile(path)).back(), "at the end");
    log.appendLine("between batches");
    EXPECT_EQ(Lines(ReadFile(path)).back(), "between batches") << "between batches a line is written at once";
}

// Three threads append 2000 lines each, two through the same ReportLog and one through a second
// log on the same file. Every line must come out whole, each writer's numbers in order with none
// missing, and there must be exactly two headers.
TEST(ReportLogTest, LinesFromSeveralThreadsStayWhole) {
    test::TempDir dir;
    const std::string path = dir.file("report.log");
    ReportLog shared(path);
    ReportLog other(path);
    shared.beginBatch();
    other.beginBatch();
    const int kLines = 2000;
    auto writer = [kLines](ReportLog& log, char mark) {
        for (int i = 0; i < kLines; ++i)
            log.appendLine(std::string(100, mark) + std::to_string(i));
    };
    std::thread a(writer, std::ref(shared), 'a');
    std::thread b(writer, std::ref(shared), 'b');
    std::thread c(writer, std::ref(other), 'c');
    a.join();
    b.join();
    c.join();
    shared.endBatch();
    other.endBatch();

    // next[mark] is the number expected next from that writer.
    std::map<char, int> next;
    int headers = 0;
    for (const std::string& line : Lines(ReadFile(path))) {
        if (IsHeader(line)) {
            ++headers;
            continue;
        }
        ASSERT_GT(line.size(), 100u) << line;
        const char mark = line[0];
        ASSERT_EQ(line.substr(0, 100), std::string(100, mark)) << line;
        ASSERT_EQ(line.substr(100), std::to_string(next[mark]++)) << line;
    }
    EXPECT_EQ(headers, 2);
    EXPECT_EQ(next, (std::map<char, int>{{'a', kLines}, {'b', kLines}, {'c', kLines}}));
}

// With a 100-byte cap the size is checked at beginBatch: a file below the cap is continued, and
// one at or above it is renamed to .1, after which a new file starts with the header. Each
// rotation replaces the older .1, so there are never more than two files.
TEST(ReportLogTest, RotatesAtTheCapKeepingOneOldLog) {
    test::TempDir dir;
    const std::string path = dir.file("report.log");
    const std::int64_t cap = 100;
    ReportLog log(path, cap);

    // Below the cap: the next batch goes on in the same file.
    WriteFile(path, std::string(cap - 1, 'x'));
    log.beginBatch();
    log.endBatch();
    EXPECT_FALSE(Exists(path + ".1"));
    EXPECT_EQ(ReadFile(path).substr(0, cap - 1), std::string(cap - 1, 'x'));

    // Now past it: moved aside whole, and a new log begins with the header.
    const std::string full = ReadFile(path);
    log.beginBatch();
    log.appendLine("second batch");
    // This line alone exceeds the cap but stays in the current file, because rotation does not
    // happen in the middle of a batch.
    log.appendLine(std::string(cap, 'y'));
    log.endBatch();
    EXPECT_EQ(ReadFile(path + ".1"), full);
    std::vector<std::string> lines = Lines(ReadFile(path));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(IsHeader(lines[0]));
    EXPECT_EQ(lines[1], "second batch");

    // Again: the older log is replaced, there is never a third file.
    const std::string second = ReadFile(path);
    log.beginBatch();
    log.appendLine("third batch");
    log.endBatch();
    EXPECT_EQ(ReadFile(path + ".1"), second);
    lines = Lines(ReadFile(path));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "third batch");
    EXPECT_FALSE(Exists(path + ".2"));
    EXPECT_FALSE(Exists(path + ".1.1"));

    // Exactly at the cap counts as full.
    WriteFile(path, std::string(cap, 'z'));
    log.beginBatch();
    log.endBatch();
    EXPECT_EQ(ReadFile(path + ".1"), std::string(cap, 'z'));
    EXPECT_EQ(Lines(ReadFile(path)).size(), 1u);
}

// The three paths fail in different ways: a file stands where a folder should be, a folder would
// be needed below that file, and a folder cannot be made under /proc. Nothing may be created, the
// file in the way must stay untouched, and no call may fail the test.
TEST(ReportLogTest, AnUnwritablePlaceLosesTheLinesQuietly) {
    test::TempDir dir;
    WriteFile(dir.file("plain"), "a file, not a folder");
    for (const std::string& path : {dir.file("plain/report.log"), dir.file("plain/VxN/report.log"),
                                    std::string("/proc/vxn-no-such/report.log")}) {
        ReportLog log(path);
        log.beginBatch();
        log.appendLine("lost");
        log.endBatch();
        log.appendLine("lost too");
        EXPECT_FALSE(Exists(path)) << path;
    }
    EXPECT_EQ(ReadFile(dir.file("plain")), "a file, not a folder");
}

namespace {

// Sets or unsets environment variables for one test and restores them after it.
class ScopedEnv {
  public:
    // Saves only the first value seen for a name, so setting it twice still restores what the test
    // started with; nullopt unsets the variable.
    void set(const char* name, const std::optional<std::string>& value) {
        if (!m_saved.count(name)) {
            const char* old = std::getenv(name);
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // Puts back each saved variable, or removes it if it had none before.
    ~ScopedEnv() {
        for (const auto& [name, value] : m_saved)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
    }

  private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

} // namespace

// XDG_STATE_HOME is used only when it is absolute; unset, empty or relative values fall back to
// HOME/.local/state. DefaultReportLogPath creates the folders with mode 0700 but not the log
// itself, and a relative value must create nothing under the current folder.
TEST(ReportLogTest, DefaultPathFollowsAnAbsoluteXdgStateHomeOnly) {
    test::TempDir dir;
    const std::string home = dir.file("home");
    const std::string state = dir.file("state");
    const std::string fromHome = home + "/.local/state/VxN/report.log";
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    const Case cases[] = {
        {state, state + "/VxN/report.log"}, {std::nullopt, fromHome}, {std::string(), fromHome},
        {"relative/state", fromHome},       {"./state", fromHome},
    };
    // A fresh ScopedEnv for each case restores HOME and XDG_STATE_HOME when the iteration ends.
    for (const Case& c : cases) {
        ScopedEnv env;
        env.set("HOME", home);
        env.set("XDG_STATE_HOME", c.xdg);
        const std::string path = DefaultReportLogPath();
        EXPECT_EQ(path, c.expected) << c.xdg.value_or("(unset)");
        // The folders exist, private to the user; the log itself is made by the first batch.
        const std::string folder = path.substr(0, path.rfind('/'));
        EXPECT_EQ(ModeOf(folder), 0700) << folder;
        EXPECT_FALSE(Exists(path));
    }
    EXPECT_EQ(ModeOf(home + "/.local"), 0700);
    EXPECT_EQ(ModeOf(home + "/.local/state"), 0700);
    EXPECT_FALSE(Exists("relative")) << "a relative XDG_STATE_HOME made folders";
}
