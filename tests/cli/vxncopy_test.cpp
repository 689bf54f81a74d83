// Runs the vxn-copy program itself: exit codes, signals, and copies killed at random moments.

#include "engine/journal/journal.h"
#include "tests/cli/vxncopyrun.h"
#include "tests/support/tempdir.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace vxn;
using test::Exists;
using test::Outcome;
using test::ReadFile;
using test::WriteFile;

namespace {

class VxnCopyTest : public ::testing::Test {
  protected:
    // Each test gets a fresh temporary folder; `SetUp` creates only `src`, so `dst` is absent
    // until the program or the test itself makes it.
    test::TempDir dir;
    std::string src = dir.file("src");
    std::string dst = dir.file("dst");
    std::string journal = dir.file("transact.vxn");
    void SetUp() override { ::mkdir(src.c_str(), 0755); }

    // `args` is taken by value, so prepending `--journal` leaves the caller's list alone and every
    // run through here shares the fixture's journal. Each call reuses the same `out.txt` for the
    // program's output.
    Outcome run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--journal", journal});
        const std::string out = dir.file("out.txt");
        return test::WaitVxnCopy(test::StartVxnCopy(args, out), out);
    }
};

} // namespace

// Exit code 0 means everything was copied. 1 covers a run with a skipped target or a failed
// source. The third run passes `rewrite` as the default action, so the existing `a` is overwritten
// without asking and the run is clean again.
TEST_F(VxnCopyTest, ExitCodesTellTheOutcomesApart) {
    WriteFile(src + "/a", "alpha");
    WriteFile(src + "/b", "beta");
    Outcome r = run({src + "/a", src + "/b", dst});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(ReadFile(dst + "/b"), "beta");
    EXPECT_NE(r.out.find("b: File copied!"), std::string::npos) << r.out;

    r = run({src + "/a", src + "/missing", dst}); // a exists now: skipped without a terminal
    // One run mixing an existing target with an unreadable source still ends with exit code 1, and
    // both messages show up in the output.
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find(dst + "/a exists!"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Data read error " + src + "/missing, skipping!"), std::string::npos) << r.out;

    r = run({"--default-action", "rewrite", src + "/a", dst});
    EXPECT_EQ(r.exitCode, 0) << r.out;
}

// The failed list holds raw names, each ending in NUL as `xargs -0` expects. The screen shows the
// same names escaped. A skipped target never counts as a failure.
TEST_F(VxnCopyTest, TheSourcesThatFailedAreNamedLastAndListedForXargs) {
    WriteFile(src + "/a", "alpha");
    WriteFile(src + "/x", "new x");
    ::mkdir(dst.c_str(), 0755);
    WriteFile(dst + "/x", "old x"); // skipped without a terminal: not a failure
    // This name is never written into `src`, so, like `missing`, reading it fails. It checks that
    // the list keeps the real newline byte.
    const std::string oddName = src + "/new\nline";
    const std::string list = dir.file("failed.list");
    Outcome r = run({"--failed-list", list, src + "/a", src + "/missing", src + "/x", oddName, dst});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    // Order follows the arguments: `missing` comes before `oddName`, and the last name also gets
    // its NUL.
    EXPECT_EQ(ReadFile(list), src + "/missing" + '\0' + oddName + '\0')
        << "exactly the failed ones, in order";
    const std::size_t failed = r.out.find("Failed: " + src + "/missing\n");
    const std::size_t escaped = r.out.find("Failed: " + src + "/new\\nline\n");
    const std::size_t summary = r.out.find("Done: ");
    ASSERT_NE(failed, std::string::npos) << r.out;
    ASSERT_NE(escaped, std::string::npos) << "a name is shown escaped: " << r.out;
    // Comparing positions makes sure each "Failed:" line is printed before the "Done: " summary.
    EXPECT_LT(failed, summary) << "the summary stays the last line";
    EXPECT_EQ(r.out.find("Failed: " + src + "/x"), std::string::npos) << r.out;

    // A run without failures leaves an empty list, not the old one.
    r = run({"--failed-list", list, "--default-action", "rewrite", src + "/a", dst});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // The list file is rewritten even when nothing failed, so an old list never survives a clean
    // run.
    EXPECT_TRUE(Exists(list));
    EXPECT_EQ(ReadFile(list), "");
    EXPECT_EQ(r.out.find("Failed: "), std::string::npos) << r.out;
}

// A block size of 100 is refused before any file work: neither `dst` nor the journal appears, and
// the error names the option.
TEST_F(VxnCopyTest, BadArgumentsExitWith2AndTouchNothing) {
    WriteFile(src + "/a", "alpha");
    const Outcome r = run({"--block-size", "100", src + "/a", dst});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.out.find("--block-size"), std::string::npos);
    EXPECT_FALSE(Exists(dst));
    EXPECT_FALSE(Exists(journal));
}

TEST_F(VxnCopyTest, AReadErrorStopIsExitCode3) {
    // A source that shrinks can't be made to fail reads here; a full target can: a 64 KiB tmpfs.
    const std::string mnt = dir.file("small");
    ::mkdir(mnt.c_str(), 0755);
    // Mounting needs privileges. A non-zero status from `std::system` means the mount failed, so
    // the test is skipped rather than failed.
    if (std::system(("mount -t tmpfs -o size=64k tmpfs " + mnt + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no tmpfs mounts here";
    // 256 * 1024 = 262144 bytes, four times the 64 KiB mount, which is the figure the expected
    // message quotes.
    WriteFile(src + "/big", std::string(256 * 1024, 'x'));
    WriteFile(src + "/next", "n");
    const Outcome r = run({src + "/big", src + "/next", mnt});
    // Unmounting right after the run means the mount does not outlive the test, whatever the
    // expectations below find.
    std::system(("umount " + mnt).c_str());
    // Exit code 3 marks a run that stopped the whole batch, as opposed to 1 for failures it
    // skipped past.
    EXPECT_EQ(r.exitCode, 3) << r.out;
    // The size is checked before the first write: nothing is written, and the batch stops as at a
    // full disk.
    EXPECT_NE(r.out.find("Not enough space for " + mnt + "/big: 262144 bytes needed"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("next..."), std::string::npos) << "the batch ends at a full disk";
}

TEST_F(VxnCopyTest, SigintInterruptsAndTheSameCommandResumes) {
    const std::string data = test::RandomBytes(4 << 20, 3);
    WriteFile(src + "/big", data);
    const std::string out = dir.file("out.txt");
    // The program is started directly instead of through `run` because the test needs the pid to
    // signal it. Going by the later tests' own figures for `--limit`, 4 MiB takes about two
    // seconds, so the signal at 700 ms lands mid-copy.
    const pid_t pid = test::StartVxnCopy({"--journal", journal, "--limit", "2048", src + "/big", dst}, out);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ::kill(pid, SIGINT);
    Outcome r = test::WaitVxnCopy(pid, out);
    // Exit code 4 is the interrupted case. The partial data is kept in `big.vx`, and the journal
    // keeps exactly one entry for it.
    EXPECT_EQ(r.exitCode, 4) << r.out;
    EXPECT_NE(r.out.find("Copying has been interrupted!"), std::string::npos) << r.out;
    ASSERT_TRUE(Exists(dst + "/big.vx"));
    EXPECT_GT(test::FileSize(dst + "/big.vx"), 0);
    EXPECT_EQ(Journal(journal).journalLoad().entries.size(), 1u);

    // Running the same copy again with `resume` appends to `big.vx` instead of starting over. When
    // it finishes, the journal entry is removed.
    r = run({"--default-action", "resume", src + "/big", dst});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("Appending big"), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(dst + "/big"), data);
    EXPECT_TRUE(Journal(journal).journalLoad().entries.empty());
}

// The process's state letter in /proc: 'T' while it is stopped.
char ProcessState(pid_t pid) {
    // The stat line reads "pid (comm) S …". The command name may itself contain ')' or spaces, so
    // the last ')' is searched for and the letter sits two characters after it. Example: in "1234
    // (vxn-copy) T 1 …" the ')' is at index 14 and the 'T' is at 16. An unreadable or short line
    // gives '?'.
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t end = stat.rfind(')');
    return end == std::string::npos || end + 2 >= stat.size() ? '?' : stat[end + 2];
}

// Polls up to 300 times at 10 ms, about three seconds, then checks once more so the result
// reflects the state at the end.
bool WaitForState(pid_t pid, char state) {
    for (int i = 0; i < 300 && ProcessState(pid) != state; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ProcessState(pid) == state;
}

TEST_F(VxnCopyTest, CtrlZPausesTheCopyAndContinueFinishesIt) {
    const std::string data = test::RandomBytes(4 << 20, 7);
    WriteFile(src + "/big", data);
    const std::string out = dir.file("out.txt");
    const pid_t pid = test::StartVxnCopy({"--journal", journal, "--limit", "2048", src + "/big", dst}, out);
    // Waiting for "big..." ensures the copy has started, so the 300 ms that follow write some data
    // before the stop.
    ASSERT_TRUE(test::WaitForOutput(pid, out, "big..."));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, SIGTSTP);
    ASSERT_TRUE(WaitForState(pid, 'T')) << "Ctrl+Z stops the process, as the shell expects";
    const std::int64_t kept = test::FileSize(dst + "/big.vx");
    // A size strictly between 0 and the full file shows the process stopped mid-file. The second
    // size check, 300 ms later, shows no writing happens while it is stopped.
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, std::int64_t(data.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(test::FileSize(dst + "/big.vx"), kept);

    ::kill(pid, SIGCONT);
    const Outcome r = test::WaitVxnCopy(pid, out);
    // After `SIGCONT` the copy simply goes on: exit 0, no interruption message, and no journal
    // entry left behind.
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out.find("interrupted"), std::string::npos) << r.out;
    EXPECT_TRUE(ReadFile(dst + "/big") == data);
    EXPECT_TRUE(Journal(journal).journalLoad().entries.empty());
}

TEST_F(VxnCopyTest, CopiesKilledAtRandomMomentsResumeToIdenticalFiles) {
    // 3 MiB at about 2 MB/s: a copy takes a second and a half, so a kill lands in its middle.
    const std::string data = test::RandomBytes(3 << 20, 5);
    WriteFile(src + "/k", data);
    // A fixed seed makes the kill delays the same on every run of the test.
    std::mt19937 gen(2024);
    const int kRounds = 24;
    int kills = 0;
    for (int round = 0; round < kRounds; ++round) {
        ::unlink((dst + "/k").c_str());
        ::unlink((dst + "/k.vx").c_str());
        // Block sizes cycle by round: round 0 uses 512, 1 uses 4096, 2 uses 32768, 3 uses 512
        // again. Limits alternate between 1500 for even rounds and 2000 for odd ones.
        const std::string blockSize = round % 3 == 0 ? "512" : round % 3 == 1 ? "4096" : "32768";
        const std::vector<std::string> args{
            "--journal",        journal,  "--block-size", blockSize, "--limit", round % 2 ? "2000" : "1500",
            "--default-action", "resume", src + "/k",     dst};
        const std::string out = dir.file("out.txt");
        const pid_t pid = test::StartVxnCopy(args, out);
        // `gen() % 1200` is 0 to 1199, so the kill comes 10 to 1209 ms after start.
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + gen() % 1200));
        ::kill(pid, SIGKILL);
        // `killed` is true only when `SIGKILL` ended the process, not when the copy had already
        // finished. That is why at least 20 kills out of 24 rounds are demanded below, not all 24.
        if (test::WaitVxnCopy(pid, out).killed)
            ++kills;
        // The journal is always whole and still names the copy.
        const auto entries = Journal(journal).journalLoad().entries;
        // The journal must load after a kill at any moment. It has 0 entries if the kill came
        // before the copy was recorded or after it was cleared, and 1 otherwise.
        ASSERT_LE(entries.size(), 1u);

        // The same arguments, including `resume`, must complete the copy with the partial `k.vx`
        // consumed and gone.
        const Outcome finish = test::WaitVxnCopy(test::StartVxnCopy(args, out), out);
        ASSERT_EQ(finish.exitCode, 0) << finish.out;
        ASSERT_EQ(ReadFile(dst + "/k"), data) << "round " << round;
        ASSERT_FALSE(Exists(dst + "/k.vx"));
    }
    EXPECT_GE(kills, 20);
}

// A tree killed at any moment and copied again by the same command (resuming the partial file it
// left) ends byte for byte, mode for mode and time for time as its source.
TEST_F(VxnCopyTest, ATreeKilledAtRandomMomentsResumesToAnIdenticalTree) {
    const std::string tree = src + "/album";
    ::mkdir(tree.c_str(), 0755);
    // Folders get mode 0750, not the usual 0755, so a copy that dropped modes would show up in the
    // listing comparison.
    for (const char* folder : {"/a", "/a/deep", "/b", "/empty"})
        ::mkdir((tree + folder).c_str(), 0750);
    // `i % 3` spreads the 12 files over `a`, `a/deep` and `b`, four in each. At 256 KiB apiece
    // that totals 3 MiB. `f1` lands in `a/deep`, which the symlink below points at.
    for (int i = 0; i < 12; ++i) {
        const std::string file = tree +
                                 (i % 3 == 0   ? "/a/"
                                  : i % 3 == 1 ? "/a/deep/"
                                               : "/b/") +
                                 "f" + std::to_string(i);
        WriteFile(file, test::RandomBytes(256 << 10, 100 + i));
    }
    ASSERT_EQ(::symlink("a/deep/f1", (tree + "/link").c_str()), 0);
    // The folders' times last: a name made in a folder moves its time on.
    for (const char* folder : {"/a/deep", "/a", "/b", "/empty", ""}) {
        // The first entry is the access time, the second the modification time. The 123 ns part
        // checks that sub-second precision is carried over. `""` is the tree root, set last of
        // all.
        const struct timespec times[2] = {{1600000000, 0}, {1600000000, 123}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (tree + folder).c_str(), times, 0), 0);
    }
    const std::vector<std::string> args{"--journal",        journal,  "--limit", "1500",
                                        "--default-action", "resume", tree,      dst};
    std::mt19937 gen(7);
    int kills = 0;
    for (int round = 0; round < 4; ++round) {
        // Each round starts from an empty target, so the second run resumes only what the killed
        // run left.
        std::filesystem::remove_all(dst);
        const std::string out = dir.file("out.txt");
        // 3 MiB at about 1.5 MB/s: two seconds, so a kill lands inside the tree.
        const pid_t pid = test::StartVxnCopy(args, out);
        // The kill comes 200 to 1699 ms after start.
        std::this_thread::sleep_for(std::chrono::milliseconds(200 + gen() % 1500));
        ::kill(pid, SIGKILL);
        kills += test::WaitVxnCopy(pid, out).killed;
        const Outcome finish = test::WaitVxnCopy(test::StartVxnCopy(args, out), out);
        ASSERT_EQ(finish.exitCode, 0) << finish.out;
        ASSERT_EQ(test::TreeListing(dst + "/album"), test::TreeListing(tree)) << "round " << round;
    }
    EXPECT_GE(kills, 3);
}

TEST_F(VxnCopyTest, RelativePathsAreTakenFromTheWorkingFolderAsWritten) {
    WriteFile(src + "/a", "alpha");
    ::mkdir((src + "/folder").c_str(), 0755);
    ::mkdir(dst.c_str(), 0755);
    WriteFile(dst + "/a", "old");
    char before[4096], here[4096];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    // The child inherits this working folder. `here` is the resolved path, which the program's
    // messages are expected to use for relative arguments.
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    ASSERT_NE(::getcwd(here, sizeof here), nullptr); // the child sees the same working folder
    // The first run copies a folder and a file into `dst`. The file's target already exists and is
    // skipped without a terminal, hence exit 1.
    const Outcome skipped = run({"src/folder", "./src/a", "dst"});
    const Outcome copied = run({"src/a", "new/../made"});
    // The old folder is restored before the checks.
    ASSERT_EQ(::chdir(before), 0);
    const std::string cwd = here;
    EXPECT_EQ(skipped.exitCode, 1) << skipped.out;
    struct stat folder {};
    EXPECT_TRUE(::stat((dst + "/folder").c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)) << skipped.out;
    EXPECT_NE(skipped.out.find(cwd + "/dst/a exists!"), std::string::npos) << skipped.out;
    EXPECT_EQ(ReadFile(dst + "/a"), "old");
    EXPECT_EQ(copied.exitCode, 0) << copied.out;
    // `made/a` holds the copy and `new` exists too, so `new/../made` was followed part by part,
    // creating `new`, rather than shortened to `made`.
    EXPECT_EQ(ReadFile(dir.file("made/a")), "alpha");
    EXPECT_TRUE(Exists(dir.file("new")));
}
