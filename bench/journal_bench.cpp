// Times adding many paths to a fresh journal in one operation, and the per-file updates of a batch.
// Usage: journal_bench FOLDER [COUNT]

#include "engine/journal/journal.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: journal_bench FOLDER [COUNT]\n");
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/transact.vxn";
    const int count = argc > 2 ? std::stoi(argv[2]) : 30000;
    ::unlink(path.c_str());
    std::vector<std::string> sources;
    for (int i = 0; i < count; ++i)
        sources.push_back("/home/user/photos/2026/holiday/IMG_" + std::to_string(100000 + i) + ".jpg");

    vxn::Journal journal(path);
    const auto t0 = std::chrono::steady_clock::now();
    journal.journalAddSources(sources);
    const auto t1 = std::chrono::steady_clock::now();
    // A batch over the same files: a target filled in and the entry removed for each, written behind.
    journal.setWriteBehind(true);
    for (const auto& s : sources) {
        journal.journalAdd(s, "/media/backup/" + s.substr(s.rfind('/') + 1));
        journal.journalRemove(s);
        journal.flushIfDue();
    }
    journal.setWriteBehind(false);
    const auto t2 = std::chrono::steady_clock::now();
    const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("add %d paths: %.1f ms\n", count, ms(t1 - t0));
    std::printf("batch updates for %d paths: %.1f ms\n", count, ms(t2 - t1));
    return journal.journalLoad().entries.empty() ? 0 : 1;
}
