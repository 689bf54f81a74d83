#pragma once

#include "resizer/core/filepart.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace resizer {

// How a split moves its bytes.
struct SplitOptions {
    // Bytes per copy call. Memory stays at one chunk whatever the size of a part; 1 MiB is what
    // `dd bs=1M` uses and keeps a stop request answered within one chunk.
    std::size_t chunkBytes = std::size_t{1} << 20;
    // Copy inside the kernel (copy_file_range) where the file systems allow it, falling back to
    // read/write otherwise; off forces read/write.
    bool inKernelCopy = true;
    // Called on the splitting thread after every chunk with the split's stop flag; lets a caller hold
    // a split in progress until it lets go or the split is asked to stop.
    std::function<void(const std::atomic<bool>& stop)> afterChunk;
};

// The outcome of one split.
struct SplitResult {
    enum class Status { Done, Failed, Stopped };
    Status status = Status::Done;
    // The part (from 1) that failed or was stopped; 0 when the source itself could not be opened.
    int part = 0;
    // errno of the failure.
    int error = 0;
    // Bytes written into each finished part file, in list order. Less than the part's size when the
    // source ends inside the part, 0 when it ends before the part starts.
    std::vector<std::int64_t> written;
};

// Copies byte ranges of a source into part files named after the source with ".block" and the part's
// number: part i of "video.avi" goes to "video.avi.block1", ... An existing part file is replaced.
// Only bytes the source holds are written, so a part reaching past its end yields a shorter file.
// Nothing is written to the source.
class PartSplitter {
  public:
    explicit PartSplitter(SplitOptions options);

    // Called before each part with its number (from 1) and the number of parts.
    using Progress = std::function<void(int part, int count)>;

    // Writes every part in list order. Stops at the first failure or when `stop` is set (checked
    // before every chunk); the part file being written then is removed, as it lacks bytes of its
    // range, and the part files finished before it stay.
    SplitResult splitFile(const std::string& sourcePath, const std::vector<FilePart>& parts,
                          const Progress& progress, const std::atomic<bool>& stop) const;

    static std::string partFileName(const std::string& sourcePath, int number);

  private:
    enum class CopyEnd { Complete, Failed, Stopped };
    // Copies `size` bytes from 0-based `offset` of `in` to the start of `out`; adds the bytes copied
    // to `written`. Ends early, Complete, at the end of the source.
    CopyEnd copyPartBytes(int in, int out, std::int64_t offset, std::int64_t size,
                          const std::atomic<bool>& stop, std::int64_t& written, int& error) const;

    SplitOptions m_options;
};

} // namespace resizer
