// Times adding many paths to a fresh journal in one operation, and the per-file updates of a batch;
// with --ticked, a long batch written behind with the 500 ms tick, to see what its saves cost.
// Usage: journal_bench FOLDER [COUNT]   or   journal_bench --ticked FOLDER [COUNT]

#include "engine/journal/journal.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> Sources(int count) {
    std::vector<std::string> sources;
    for (int i = 0; i < count; ++i)
        sources.push_back("/home/user/photos/2026/holiday/IMG_" + std::to_string(100000 + i) + ".jpg");
    return sources;
}

std::string TargetOf(const std::string& source) {
    return "/media/backup/" + source.substr(source.rfind('/') + 1);
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A batch of many small files: each file takes its copy's time, 0.25 ms (20,000 files of 4 KiB
// with vxn-copy on the development machine), on a clock that runs on with the real one, so that
// the saves' own time counts too. flushIfDue is called at every 500 ms of that clock, as vxn-copy's
// tick does.
int TickedBatch(const std::string& folder, int count) {
    const std::string path = folder + "/batch.vxn";
    ::unlink(path.c_str());
    const auto perFile = std::chrono::microseconds(250);
    Clock::duration copied{};
    const auto clock = [&] { return Clock::now() + copied; };
    const std::vector<std::string> sources = Sources(count);
    vxn::Journal journal(path, {vxn::kJournalMaxFileBytes, clock});
    journal.journalAddSources(sources);
    const std::uint64_t savesBefore = journal.saveCount();

    const auto t0 = clock();
    const auto real0 = Clock::now();
    auto nextTick = t0 + std::chrono::milliseconds(500);
    journal.setWriteBehind(true);
    for (const auto& s : sources) {
        journal.journalAdd(s, TargetOf(s));
        copied += perFile;
        journal.journalRemove(s);
        if (clock() >= nextTick) {
            journal.flushIfDue();
            nextTick = clock() + std::chrono::milliseconds(500);
        }
    }
    journal.setWriteBehind(false);
    const double batch = Ms(clock() - t0), real = Ms(Clock::now() - real0);
    std::printf("ticked batch of %d files: %llu saves, %.1f ms of journal time in a %.1f s batch (%.1f %%)\n",
                count, static_cast<unsigned long long>(journal.saveCount() - savesBefore), real, batch / 1000,
                100 * real / batch);
    const bool emptied = journal.journalLoad().entries.empty();
    ::unlink(path.c_str());
    return emptied ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--ticked")
        return TickedBatch(argv[2], argc > 3 ? std::stoi(argv[3]) : 100000);
    if (argc < 2) {
        std::fprintf(stderr, "usage: journal_bench FOLDER [COUNT] | journal_bench --ticked FOLDER [COUNT]\n");
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/transact.vxn";
    const int count = argc > 2 ? std::stoi(argv[2]) : 30000;
    ::unlink(path.c_str());
    const std::vector<std::string> sources = Sources(count);

    vxn::Journal journal(path);
    const auto t0 = Clock::now();
    journal.journalAddSources(sources);
    const auto t1 = Clock::now();
    // A batch over the same files: a target filled in and the entry removed for each, written behind.
    journal.setWriteBehind(true);
    for (const auto& s : sources) {
        journal.journalAdd(s, TargetOf(s));
        journal.journalRemove(s);
        journal.flushIfDue();
    }
    journal.setWriteBehind(false);
    const auto t2 = Clock::now();
    std::printf("add %d paths: %.1f ms\n", count, Ms(t1 - t0));
    std::printf("batch updates for %d paths: %.1f ms\n", count, Ms(t2 - t1));
    return journal.journalLoad().entries.empty() ? 0 : 1;
}
