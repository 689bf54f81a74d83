#pragma once

#include "engine/copy/rescuemap.h"
#include "engine/io/copymark.h"
#include "engine/io/ioresult.h"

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
    /// Adds [offset, offset + length), joined with the ranges it overlaps or touches. An empty or
    /// negative length adds nothing; a part before 0 is dropped.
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
/// ('?'). `copiedUpTo` is `fileSize` for a finished copy. Damage at or after `copiedUpTo` is left
/// out. `ddrescue -r1 SOURCE TARGET MAP` then reads the source again in exactly the damaged areas
/// (and, for an unfinished copy, in the part not copied yet).
std::string FormatDamageMap(const DamageMap& map, std::int64_t fileSize, std::int64_t copiedUpTo);

/// What a finished copy was like before a repair began writing into it, kept in its map while the
/// repair is under way so that a repair cut short still gives it back its mode and times.
struct CopyState {
    unsigned mode = 0;           ///< permission bits
    std::int64_t accessedNs = 0; ///< times in ns since the epoch
    std::int64_t modifiedNs = 0;
    bool operator==(const CopyState&) const = default;
};

/// What a mapfile says: where reading was tried and failed, and where it was not tried yet.
struct MapFile {
    DamageMap damaged;             ///< bad areas ('-', and ddrescue's failed-but-not-finished '*' and '/')
    DamageMap untried;             ///< not tried yet ('?', and whatever lies before the first area)
    std::vector<RescueArea> areas; ///< every area as it stands, with its own status
    char status = '?';             ///< the status line: the phase,
    std::int64_t position = 0;     ///< where it had got to,
    int pass = 1;                  ///< and its pass
    std::optional<std::string> source;  ///< the file the copy was read from, when the map names it
    std::optional<CopyState> copyState; ///< kept by a repair under way
    /// Where the first untried byte is: before it, every byte is either copied or damaged.
    std::int64_t triedUpTo() const;
    bool operator==(const MapFile&) const = default;
};

/// Names `source` in a mapfile's text: a comment line after the first, "# Source: PATH", with the
/// path's control characters and backslashes escaped so that it stays one line. ddrescue and
/// ddrescuelog skip it as any comment.
void AddMapfileSource(std::string& text, const std::string& source);

/// Keeps a copy's state in a mapfile's text, on a comment line after the first ("# Copy state:
/// MODE ACCESSED MODIFIED", the mode in octal), while a repair writes into it.
void AddMapfileCopyState(std::string& text, const CopyState& state);

/// Reads a ddrescue mapfile. Comments, blank lines and decimal, hex and octal numbers are accepted.
/// Nothing when the text is not a well-formed mapfile (no status line, an unknown status, areas with
/// gaps or overlaps, a number out of range).
std::optional<MapFile> ParseDamageMap(const std::string& text);

/// Writes the map durably: a temporary file beside `path` (`path` + "." + six letters), given `mode`
/// and, when `mark` is given, the mark of this program's files naming that source; synced, renamed
/// over `path`, and the folder synced. Fails with the errno of the step that failed: up to the
/// rename nothing is left behind and `path` keeps what it held; a failed folder sync after it leaves
/// the new map in place (file systems that cannot sync folders at all count as synced). A file
/// system without user attributes takes the map without its mark.
IoResult WriteDamageMap(const std::string& path, const DamageMap& map, std::int64_t fileSize,
                        std::int64_t copiedUpTo, const SourceStamp* mark = nullptr, unsigned mode = 0600);

/// The same for a mapfile's text as it is (a rescue's map, RescueMap::format).
IoResult WriteMapfile(const std::string& path, const std::string& text, const SourceStamp* mark = nullptr,
                      unsigned mode = 0600);

/// The map stored at `path`; nothing when there is none or it cannot be read or parsed.
std::optional<MapFile> ReadDamageMap(const std::string& path);

/// Removes the map at `path` (a missing one is fine) and syncs the folder.
IoResult RemoveDamageMap(const std::string& path);

} // namespace vxn
