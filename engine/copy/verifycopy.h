#pragma once

#include "engine/copy/damagemap.h"

#include <cstdint>
#include <vector>

namespace vxn {

/// How much of a partial file is compared with the source before a resume appends to it.
inline constexpr std::int64_t kResumeCheckBytes = 1 << 20;

/// The result of comparing a copy with its source.
struct CompareOutcome {
    enum class Result {
        Same,
        Different,   ///< the bytes differ (or the copy is shorter than the stretch compared)
        SourceError, ///< the source could not be read outside the ranges to skip
        CopyError    ///< the copy could not be read
    };
    Result result = Result::Same;
    std::int64_t firstDifference = -1; ///< the first byte that differs, -1 for none
    int error = 0;                     ///< errno of a failed read
    bool same() const { return result == Result::Same; }
};

/// Compares [offset, offset + length) of the two open files, skipping the stretches in `skip` (blocks
/// that were written as zeros because the source could not be read there).
CompareOutcome CompareStretch(int source, int copy, std::int64_t offset, std::int64_t length,
                              const std::vector<ByteRange>& skip = {});

/// The check before a resume: the last kResumeCheckBytes before `resumePoint` (all of it when the
/// file is shorter) must equal the source, apart from the stretches in `skip`. With `sourceDamaged`
/// a stretch of the source that cannot be read is read again sector by sector, and the sectors
/// that still fail are left out: nothing can be told from them either way.
CompareOutcome CheckResumePoint(int source, int partial, std::int64_t resumePoint,
                                const std::vector<ByteRange>& skip = {}, bool sourceDamaged = false);

/// Verify after copy: reads the first `size` bytes of the copy back from the disk, not from the page
/// cache, and compares them with the source, apart from the stretches in `skip`. The copy's data must
/// already be synced. `copy` is an open descriptor of the copy; it is not changed.
CompareOutcome VerifyFromDisk(int source, int copy, std::int64_t size,
                              const std::vector<ByteRange>& skip = {});

} // namespace vxn
