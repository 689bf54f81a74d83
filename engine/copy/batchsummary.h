#pragma once

#include <cstdint>
#include <string>

namespace vxn {

/// What one batch did with the files it met.
struct BatchSummary {
    std::int64_t copied = 0;       ///< completed and renamed (including those with unreadable data)
    std::int64_t damagedFiles = 0; ///< of the copied, those with zero-filled blocks
    std::int64_t damagedBytes = 0; ///< zero-filled bytes in them
    std::int64_t skipped = 0;      ///< left alone: the user's or the default answer, in use, folders
    std::int64_t failed = 0;       ///< ended by an error
    std::int64_t pending = 0;      ///< still waiting: interrupted or not reached (checked entries left)
    std::int64_t folders = 0;      ///< folders of trees copied whole (made, and given their mode and times)
    bool operator==(const BatchSummary&) const = default;
};

/// "Done: 3 copied (1 with unreadable data, 4096 bytes zero-filled), 1 skipped, 0 failed, 2 pending";
/// with folders, "Done: 1,204 files in 37 folders copied (...), ...". Counts are grouped by threes.
std::string FormatBatchSummary(const BatchSummary& summary);

} // namespace vxn
