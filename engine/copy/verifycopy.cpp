// Placeholder until the comparison lands; replaced in full by its implementation.
#include "engine/copy/verifycopy.h"

namespace vxn {

CompareOutcome CompareStretch(int, int, std::int64_t, std::int64_t, const std::vector<ByteRange>&) {
    return {};
}
CompareOutcome CheckResumePoint(int, int, std::int64_t, const std::vector<ByteRange>&) {
    return {};
}
CompareOutcome VerifyFromDisk(int, int, std::int64_t, const std::vector<ByteRange>&) {
    return {};
}

} // namespace vxn
