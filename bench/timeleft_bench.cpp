// How good the time left is: copies every file of a folder (in name order) into another, as
// vxn-copy does, and compares what the batch said was left when a fifth of its files were done with
// the time the rest then really took. Beside the estimate it prints the one by the batch's average
// speed in bytes alone, from the same moment's counts.
//
// Usage: timeleft_bench SOURCE_FOLDER TARGET_FOLDER

#include "engine/copy/copybatch.h"
#include "engine/copy/copyhost.h"
#include "engine/copy/copysession.h"
#include "engine/queue/copyqueue.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace vxn;

namespace {

class QuietHost : public CopyHost {
  public:
    void reportLine(const std::string&, const std::string&) override {}
    ConflictAnswer askConflict(const ConflictQuestion&) override { return {ConflictDecision::Skip}; }
};

struct Reading {
    double at = -1;         ///< seconds since the batch began
    std::int64_t said = -1; ///< the batch's time left
    double byBytes = -1;    ///< the time left by the average speed in bytes
    std::int64_t filesDone = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE_FOLDER TARGET_FOLDER\n", argv[0]);
        return 2;
    }
    std::vector<std::string> sources;
    for (const auto& e : std::filesystem::directory_iterator(argv[1]))
        if (e.is_regular_file())
            sources.push_back(e.path().string());
    std::sort(sources.begin(), sources.end());

    QuietHost host;
    CopyQueue queue(nullptr, {.distinctSources = false});
    CopySession session(host, queue);
    queue.add(std::move(sources), {}, CopyQueue::AddMode::AddCheckedAndRecord);

    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    Reading fifth;
    const auto begin = Clock::now();
    // The 500 ms tick, as vxn-copy's: it opens the speed windows and adds the bytes moved.
    std::thread ticker([&] {
        std::unique_lock lock(mutex);
        while (!cv.wait_for(lock, std::chrono::milliseconds(500), [&] { return done; })) {
            const auto tick = session.progressTick(".");
            const BatchProgress::Snapshot& s = tick.batch;
            if (fifth.at >= 0 || s.totalFiles == 0 || s.filesDone * 5 < s.totalFiles)
                continue;
            fifth.at = std::chrono::duration<double>(Clock::now() - begin).count();
            fifth.said = s.secondsLeft;
            fifth.filesDone = s.filesDone;
            if (s.bytes > 0)
                fifth.byBytes = double(s.totalBytes - s.bytes) * fifth.at / double(s.bytes);
        }
    });
    {
        CopyBatch batch(session, argv[2]);
        RunBatch(batch, session);
    }
    const double end = std::chrono::duration<double>(Clock::now() - begin).count();
    {
        std::lock_guard guard(mutex);
        done = true;
    }
    cv.notify_all();
    ticker.join();

    if (fifth.at < 0) {
        std::printf("the batch took %.1f s and never reached a fifth of its files at a tick\n", end);
        return 1;
    }
    const double real = end - fifth.at;
    const auto off = [real](double estimate) { return 100.0 * (estimate - real) / real; };
    std::printf("batch %.1f s; at %lld files done (%.1f s): real remaining %.1f s\n", end,
                static_cast<long long>(fifth.filesDone), fifth.at, real);
    std::printf("  time left said:            %lld s (%+.0f %%)\n", static_cast<long long>(fifth.said),
                fifth.said >= 0 ? off(double(fifth.said)) : NAN);
    std::printf("  by average speed in bytes: %.0f s (%+.0f %%)\n", fifth.byBytes, off(fifth.byBytes));
    return 0;
}
