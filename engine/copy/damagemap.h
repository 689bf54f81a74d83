#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vxn {

/// A stretch of a file: `length` bytes from `offset`.
struct ByteRange {
    std::int64_t offset = 0;
    std::int64_t length = 0;
    std::int64_t end() const { return offset + length; }
    bool operator==(const ByteRange&) const = default;
};

/// The stretches of one copy that were written as zeros because the source could not be read
/// there. Kept sorted, without overlaps, and with touching stretches joined.
class DamageMap {
  public:
    void add(std::int64_t offset, std::int64_t length);
    /// Forgets everything at and after `offset` (the copy writes that part again).
    void cutAt(std::int64_t offset);
    bool empty() const { return m_ranges.empty(); }
    std::int64_t damagedBytes() const;
    const std::vector<ByteRange>& ranges() const { return m_ranges; }
    bool operator==(const DamageMap&) const = default;

  private:
    std::vector<ByteRange> m_ranges;
};

/// target + ".vxmap": where the map of a target (and of its partial file) is kept.
std::string DamageMapPathOf(const std::string& target);

/// The map as a GNU ddrescue mapfile of a file of `fileSize` bytes: the damaged stretches as
/// bad-sector areas ('-'), everything before `copiedUpTo` as finished ('+'), the rest as not tried
/// ('?'). `copiedUpTo` is `fileSize` for a finished copy.
std::string FormatDamageMap(const DamageMap& map, std::int64_t fileSize, std::int64_t copiedUpTo);

/// Reads a ddrescue mapfile: every area that is not finished ('+') counts as damaged. Nothing when
/// the text is not a well-formed mapfile.
std::optional<DamageMap> ParseDamageMap(const std::string& text);

/// Writes the map durably: a temporary file beside `path`, synced, renamed over `path`, and the
/// folder synced. Returns 0 or the errno of the step that failed (nothing is left behind then).
int WriteDamageMap(const std::string& path, const DamageMap& map, std::int64_t fileSize,
                   std::int64_t copiedUpTo);

/// The map stored at `path`; nothing when there is none or it cannot be read or parsed.
std::optional<DamageMap> ReadDamageMap(const std::string& path);

/// Removes the map at `path` (a missing one is fine) and syncs the folder. False on a failure.
bool RemoveDamageMap(const std::string& path);

} // namespace vxn
