// Runs resizer's split without its window, for bench/resizer_bench.sh:
//   resizer_split_bench [--read-write] [--chunk BYTES] SOURCE FIRST-LAST [FIRST-LAST ...]
// Positions count from 1, last inclusive, as in the window. Writes SOURCE.block1, ... and prints the
// bytes written into each part file.
#include "resizer/core/partsplitter.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    resizer::SplitOptions options;
    int arg = 1;
    // Leading words that begin with '-' are options. An unknown one, or --chunk with nothing after
    // it, ends the loop without being consumed and so is read as SOURCE.
    for (; arg < argc && argv[arg][0] == '-'; ++arg) {
        if (std::strcmp(argv[arg], "--read-write") == 0)
            options.inKernelCopy = false;
        else if (std::strcmp(argv[arg], "--chunk") == 0 && arg + 1 < argc)
            options.chunkBytes = std::strtoull(argv[++arg], nullptr, 10);
        else
            break;
    }
    // SOURCE and at least one range must remain after the options.
    if (argc - arg < 2) {
        std::fprintf(stderr, "usage: %s [--read-write] [--chunk BYTES] SOURCE FIRST-LAST [FIRST-LAST ...]\n",
                     argv[0]);
        return 2;
    }
    const std::string source = argv[arg++];
    std::vector<resizer::FilePart> parts;
    for (; arg < argc; ++arg) {
        long long first = 0;
        long long last = 0;
        // A range is FIRST-LAST with FIRST at least 1 and LAST not below it. "3-7" is taken, while
        // "0-2", "5-4" and a bare "3" are refused.
        if (std::sscanf(argv[arg], "%lld-%lld", &first, &last) != 2 || first < 1 || last < first) {
            std::fprintf(stderr, "bad range: %s\n", argv[arg]);
            return 2;
        }
        // The third value is the number of positions the range covers, last - first + 1, so "3-7"
        // gives 5.
        parts.push_back({first, last, last - first + 1});
    }

    // Nothing sets this flag, so the split runs until it finishes or fails.
    const std::atomic<bool> stop{false};
    const resizer::PartSplitter splitter(options);
    const resizer::SplitResult result = splitter.splitFile(source, parts, {}, stop);
    if (result.status != resizer::SplitResult::Status::Done) {
        // result.error is printed as an errno value through strerror.
        std::fprintf(stderr, "split failed at part %d: %s\n", result.part, std::strerror(result.error));
        return 1;
    }
    for (std::size_t i = 0; i < result.written.size(); ++i)
        std::printf("part %zu: %lld bytes\n", i + 1, static_cast<long long>(result.written[i]));
    return 0;
}
