// What vxn-copy leaves behind about a run: the report log, and the summary as its last line.

#include "tests/cli/vxncopyrun.h"
#include "tests/support/tempdir.h"
#include "tests/support/textlines.h"

#include <regex>
#include <sstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace vxn;
using test::Exists;
using test::Lines;
using test::Outcome;
using test::ReadFile;
using test::WriteFile;

namespace {

// Returns an empty string when the text has no lines.
std::string LastLine(const std::string& text) {
    const auto lines = Lines(text);
    return lines.empty() ? std::string() : lines.back();
}

// `SetUp` arranges one copy (`new`) and one skip (`old`, whose target exists), which is what
// `kSummary` expects.
class VxnCopyReportTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    std::string src = dir.file("src");
    std::string dst = dir.file("dst");
    std::string state = dir.file("state");
    std::string log = state + "/VxN/report.log";
    void SetUp() override {
        ::mkdir(src.c_str(), 0755);
        ::mkdir(dst.c_str(), 0755);
        WriteFile(src + "/old", "new data");
        WriteFile(dst + "/old", "kept"); // skipped: no terminal to ask
        WriteFile(src + "/new", "fresh");
    }

    // Standard output and error in files of their own, or both in `out` when `apart` is false.
    Outcome run(std::vector<std::string> args, const std::string& stateHome, bool apart = true) {
        // `--no-journal` keeps these runs from touching a journal. `stateHome` decides where the
        // report log goes, under `VxN/report.log`.
        args.insert(args.begin(), {"--no-journal"});
        test::RunSetup setup;
        setup.stateHome = stateHome;
        if (apart)
            setup.errFile = dir.file("err.txt");
        const std::string out = dir.file("out.txt");
        return test::WaitVxnCopy(test::StartVxnCopy(args, out, setup), out);
    }
    // Only meaningful for runs made with `apart` true.
    std::string err() const { return ReadFile(dir.file("err.txt")); }
};

const char kSummary[] = "Done: 1 copied, 1 skipped, 0 failed, 0 pending";

} // namespace

// Standard output lines carry a "[hh:mm:ss] " prefix, so the summary there is matched by its
// ending. Standard error's last line must be the summary and nothing else.
TEST_F(VxnCopyReportTest, TheSummaryIsTheLastLineOnStandardError) {
    const Outcome r = run({src + "/old", src + "/new", dst}, state);
    EXPECT_EQ(r.exitCode, 1) << r.out << err();
    EXPECT_EQ(LastLine(err()), kSummary) << err();
    // Standard output keeps the whole report, the summary as its last report line.
    EXPECT_NE(r.out.find("] new...\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("File copied!\n"), std::string::npos) << r.out;
    EXPECT_TRUE(LastLine(r.out).ends_with(std::string("] ") + kSummary)) << r.out;
    EXPECT_EQ(ReadFile(dst + "/new"), "fresh");
    EXPECT_EQ(ReadFile(dst + "/old"), "kept");
}

// With both streams in one file, the summary must still show up only once and last.
TEST_F(VxnCopyReportTest, OneStreamForBothShowsTheSummaryOnceAndLast) {
    const Outcome r = run({src + "/old", src + "/new", dst}, state, false);
    EXPECT_EQ(r.exitCode, 1) << r.out;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().ends_with(kSummary)) << r.out;
    std::size_t count = 0;
    for (const auto& line : lines)
        count += line.find("Done:") != std::string::npos ? 1 : 0;
    EXPECT_EQ(count, 1u) << r.out;
}

// The skip still gives exit code 1 under `--quiet`, and the log still records the summary.
TEST_F(VxnCopyReportTest, QuietPrintsNothingNotEvenTheSummary) {
    const Outcome r = run({"--quiet", src + "/old", src + "/new", dst}, state);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(err(), "");
    EXPECT_NE(ReadFile(log).find(kSummary), std::string::npos) << "the log is kept with --quiet";
}

TEST_F(VxnCopyReportTest, TheReportLogIsKeptUnderXdgStateHomeUnlessNoLog) {
    const struct {
        std::vector<std::string> options;
        bool logged;
    } cases[] = {
        {{}, true},
        {{"--verify"}, true},
        {{"--no-log"}, false},
        {{"--no-log", "--quiet"}, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own state home (`state0` to `state3`), so one case's log cannot
        // satisfy another's checks.
        const std::string home = dir.file("state" + std::to_string(n++));
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {src + "/old", src + "/new", dst});
        ::unlink((dst + "/new").c_str());
        const Outcome r = run(args, home);
        EXPECT_EQ(r.exitCode, 1) << r.out << err();
        EXPECT_EQ(ReadFile(dst + "/new"), "fresh");
        const std::string path = home + "/VxN/report.log";
        if (!c.logged) {
            // With `--no-log` not even the state folder is created.
            EXPECT_FALSE(Exists(home)) << "--no-log made " << home;
            continue;
        }
        const std::string text = ReadFile(path);
        const std::vector<std::string> lines = Lines(text);
        // At least a header line, report lines and the summary.
        ASSERT_GE(lines.size(), 3u) << text;
        EXPECT_TRUE(lines.front().starts_with("=== ")) << text;
        EXPECT_NE(text.find("] new...\n"), std::string::npos) << text;
        EXPECT_NE(text.find("File copied!\n"), std::string::npos) << text;
        EXPECT_NE(text.find(dst + "/old exists!"), std::string::npos) << text;
        EXPECT_TRUE(lines.back().ends_with(kSummary)) << text;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // The log is readable and writable by its owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

TEST_F(VxnCopyReportTest, EachRunAddsABatchToTheLog) {
    // Between the runs `dst/new` is removed, so both runs copy it and write the same summary. Two
    // headers and two summaries show the log is appended to, not replaced.
    run({src + "/new", dst}, state);
    ::unlink((dst + "/new").c_str());
    run({src + "/new", dst}, state);
    std::size_t headers = 0, summaries = 0;
    for (const auto& line : Lines(ReadFile(log))) {
        headers += line.starts_with("=== ") ? 1 : 0;
        summaries += line.ends_with("Done: 1 copied, 0 skipped, 0 failed, 0 pending") ? 1 : 0;
    }
    EXPECT_EQ(headers, 2u) << ReadFile(log);
    EXPECT_EQ(summaries, 2u) << ReadFile(log);
}

TEST_F(VxnCopyReportTest, ANameWithControlCharactersForgesNoLine) {
    // "99:99:99" is no time of day: a line that starts with it can only come from a name.
    const std::string names[] = {"a\n[99:99:99] forged.txt", "b\r[99:99:99] forged\x1b[2J.txt"};
    std::vector<std::string> args;
    for (const auto& name : names) {
        WriteFile(src + "/" + name, name);
        args.push_back(src + "/" + name);
    }
    args.push_back(dst);
    const Outcome r = run(args, state);
    ASSERT_EQ(r.exitCode, 0) << r.out << err();
    for (const auto& name : names)
        EXPECT_EQ(ReadFile(dst + "/" + name), name);

    static const std::regex reportLine(R"(\[\d\d:\d\d:\d\d\] .*)");
    for (const std::string& text : {r.out, ReadFile(log)}) {
        for (const auto& line : Lines(text)) {
            // `rfind(x, 0)` only matches at position 0, so it tests whether the line starts with
            // `x`.
            EXPECT_TRUE(line.rfind("[99:99:99]", 0) == std::string::npos) << line;
            if (line.rfind("===", 0) != 0) {
                // Every line that is not a batch header must be one whole timestamped report line.
                EXPECT_TRUE(std::regex_match(line, reportLine)) << line;
            }
        }
        // No byte below 0x20 other than a newline may appear, so CR and ESC must reach both
        // outputs escaped.
        for (const char c : text)
            EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << static_cast<int>(c);
        // The raw strings show the expected escaped forms: `\n`, `\r`, and ESC as `\033`.
        EXPECT_NE(text.find(R"(] a\n[99:99:99] forged.txt...)"), std::string::npos) << text;
        EXPECT_NE(text.find(R"(] b\r[99:99:99] forged\033[2J.txt...)"), std::string::npos) << text;
    }
}
