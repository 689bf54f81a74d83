#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace vxn {

/// The block sizes a copy can use, from the smallest up.
inline constexpr std::array<std::int32_t, 6> kBlockSizes{512, 1024, 4096, 8192, 16384, 32768};
inline constexpr std::int32_t kDefaultBlockSize = 512;

/// Blocks between two checkpoints: 256 for 512-byte blocks (128 KiB), otherwise 256 KiB worth of
/// blocks, at least 4.
std::int32_t CheckpointIntervalFor(std::int32_t blockSize);

/// True for one of kBlockSizes.
bool IsBlockSize(std::int64_t value);

/// The block size stored as default text, when the text is exactly one of the sizes ("4096");
/// anything else (" 4096", "2048", "") gives nothing.
std::optional<std::int32_t> ParseStoredBlockSize(const std::string& text);

} // namespace vxn
