#include "engine/copy/blockpolicy.h"

#include <algorithm>

namespace vxn {

std::int32_t CheckpointIntervalFor(std::int32_t blockSize) {
    if (blockSize == 512)
        return 256;
    return std::max<std::int32_t>(262144 / std::max<std::int32_t>(blockSize, 1), 4);
}

bool IsBlockSize(std::int64_t value) {
    return std::find(kBlockSizes.begin(), kBlockSizes.end(), value) != kBlockSizes.end();
}

std::optional<std::int32_t> ParseStoredBlockSize(const std::string& text) {
    for (const auto size : kBlockSizes)
        if (text == std::to_string(size))
            return size;
    return std::nullopt;
}

} // namespace vxn
