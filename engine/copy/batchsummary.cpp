#include "engine/copy/batchsummary.h"

#include "engine/copy/batchprogress.h"

namespace vxn {

std::string FormatBatchSummary(const BatchSummary& s) {
    // The counts grouped by threes ("1,204"), as the line is English wherever it is shown; the
    // zero-filled bytes stay one number, as the report's other lines give them.
    const auto count = [](std::int64_t n) { return FormatCount(n, "."); };
    std::string text = "Done: " + count(s.copied);
    if (s.folders > 0)
        text += " files in " + count(s.folders) + (s.folders == 1 ? " folder" : " folders");
    text += " copied";
    if (s.damagedFiles > 0)
        text += " (" + count(s.damagedFiles) + " with unreadable data, " + std::to_string(s.damagedBytes) +
                " bytes zero-filled)";
    text += ", " + count(s.skipped) + " skipped, " + count(s.failed) + " failed, " + count(s.pending) +
            " pending";
    return text;
}

} // namespace vxn
