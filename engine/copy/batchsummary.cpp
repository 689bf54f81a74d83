#include "engine/copy/batchsummary.h"

namespace vxn {

std::string FormatBatchSummary(const BatchSummary& s) {
    std::string text = "Done: " + std::to_string(s.copied);
    if (s.folders > 0)
        text += " files in " + std::to_string(s.folders) + (s.folders == 1 ? " folder" : " folders");
    text += " copied";
    if (s.damagedFiles > 0)
        text += " (" + std::to_string(s.damagedFiles) + " with unreadable data, " +
                std::to_string(s.damagedBytes) + " bytes zero-filled)";
    text += ", " + std::to_string(s.skipped) + " skipped, " + std::to_string(s.failed) + " failed, " +
            std::to_string(s.pending) + " pending";
    return text;
}

} // namespace vxn
