// vxn-copy's progress line: its text, and the line the program draws on a terminal.

#include "cli/clihost.h"
#include "tests/cli/vxncopyrun.h"
#include "tests/support/tempdir.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vxn::cli {
namespace {

TEST(ProgressLine, NameSpeedAndTheBatchsOverallPart) {
    const std::string overall = "file 12 of 2,999, 1.2 GB of 8.0 GB (15 %), 3 min left";
    const struct {
        std::string name;
        std::int64_t done, size;
        std::string speed, damaged, overall;
        std::size_t columns;
        std::string line;
    } cases[] = {
        // Without a batch's part, the file's own time left ends the line, as before.
        {"video.mkv...", 512 * 1024, 2048 * 1024, "1024", "", "", 0,
         "video.mkv...  25%  1024 KB/s  ETA 0:01"},
        {"video.mkv...", 512 * 1024, 2048 * 1024, "1024", "", overall, 0,
         "video.mkv...  25%  1024 KB/s  " + overall},
        // Between files there is no percentage of a file to show.
        {"a.txt...", 0, 0, "12.5", "", overall, 0, "a.txt...  12.5 KB/s  " + overall},
        // Unreadable blocks: said instead of the percentage and the speed.
        {"video.mkv...", 10, 2048, "0", "video.mkv: reading damaged area at 1.2 GB...", overall, 0,
         "video.mkv: reading damaged area at 1.2 GB...  " + overall},
        // A narrow terminal shortens the name in its middle, never the numbers.
        {"/a/very/long/folder/name/video.mkv...", 0, 100, "7", "", "file 1 of 2 (0 %)", 53,
         "/a/ver...video.mkv...  0%  7 KB/s  file 1 of 2 (0 %)"},
        // Characters, not bytes: a name in UTF-8 is cut between characters.
        {"\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4", 0, 0, "7", "",
         "", 16, "\xc3\xa4\xc3\xa4...\xc3\xa4\xc3\xa4  7 KB/s"},
        // Control characters in a name are shown escaped, and counted as they are shown.
        {"/a/b\x1b[2J\nc.mkv...", 0, 0, "7", "", "", 0, R"(/a/b\033[2J\nc.mkv...  7 KB/s)"},
        {"/a/b\x1b[2J\nc.mkv...", 0, 100, "7", "", "file 1 of 2 (0 %)", 50,
         R"(/a/b\...\nc.mkv...  0%  7 KB/s  file 1 of 2 (0 %))"},
        {"", 10, 2048, "0", "a\rb: reading damaged area at 1.2 GB...", "", 0,
         R"(a\rb: reading damaged area at 1.2 GB...)"},
    };
    for (const auto& c : cases) {
        const std::string line =
            CliHost::progressLine(c.name, c.done, c.size, c.speed, c.damaged, c.overall, c.columns);
        EXPECT_EQ(line, c.line) << c.name << " / " << c.columns;
    }
}

TEST(ProgressLine, VxnCopyDrawsTheOverallProgressOnATerminal) {
    test::TempDir dir;
    const std::string src = dir.file("src");
    ::mkdir(src.c_str(), 0755);
    std::vector<std::string> args{"--limit", "64", "--no-journal", "--no-log"};
    for (const char* name : {"one.bin", "two.bin"}) {
        const int fd = ::open((src + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 96 * 1024), 0); // 1.5 s each at 64 KB/s
        ::close(fd);
        args.push_back(src + "/" + name);
    }
    args.push_back(dir.file("out"));

    int master = -1, slave = -1;
    char slaveName[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, slaveName, nullptr, nullptr), 0);
    ::close(slave);
    test::Runs runs;
    test::RunSetup setup;
    setup.errFile = slaveName;
    const std::string outFile = dir.file("stdout.txt");
    const pid_t pid = runs.start(args, outFile, setup);

    // Everything the program drew on the terminal until it ended.
    std::string terminal;
    test::Outcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!runs.ended(pid, outcome, outFile) && std::chrono::steady_clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                terminal.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(master);
    ASSERT_EQ(outcome.exitCode, 0) << terminal;
    EXPECT_NE(terminal.find("one.bin...  "), std::string::npos) << terminal;
    EXPECT_NE(terminal.find(" KB/s  file 1 of 2, "), std::string::npos) << terminal;
    EXPECT_NE(terminal.find(" of 192.0 KB ("), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("file 2 of 2, "), std::string::npos) << terminal;
    EXPECT_EQ(terminal.find("ETA"), std::string::npos) << "the batch's time left replaces the file's";
}

} // namespace
} // namespace vxn::cli
