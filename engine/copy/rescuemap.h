#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vxn {

struct MapFile;

/// What is known of one stretch of a damaged copy, as GNU ddrescue's mapfile marks it.
enum class AreaStatus : char {
    Untried = '?',    ///< not read yet
    NonTrimmed = '*', ///< a large read failed somewhere in it: its edges are read sector by sector next
    NonScraped = '/', ///< between trimmed edges: read sector by sector next
    BadSector = '-',  ///< a sector that failed on its own; zeros stand in for it
    Finished = '+',   ///< copied
};

/// The phase a rescue is in, as the status line of the mapfile names it.
enum class RescuePhase : char {
    Copying = '?',
    Trimming = '*',
    Scraping = '/',
    Retrying = '-',
    Finished = '+',
};

struct RescueArea {
    std::int64_t offset = 0;
    std::int64_t length = 0;
    AreaStatus status = AreaStatus::Untried;
    std::int64_t end() const { return offset + length; }
    bool operator==(const RescueArea&) const = default;
};

/// The status of every byte of one copy, with the phase and position the rescue has reached, so
/// that a stopped rescue goes on where it was. Areas cover the file without gaps, in order, and
/// neighbours never share a status.
class RescueMap {
  public:
    explicit RescueMap(std::int64_t size = 0);

    std::int64_t size() const { return m_size; }
    /// Gives [offset, offset + length) the status `status`; what lies outside the file is ignored.
    void mark(std::int64_t offset, std::int64_t length, AreaStatus status);
    AreaStatus statusAt(std::int64_t offset) const;
    const std::vector<RescueArea>& areas() const { return m_areas; }
    std::int64_t bytesWith(AreaStatus status) const;
    std::size_t areasWith(AreaStatus status) const;
    /// The first area of `status` that reaches past `from`, cut to start at `from` or later.
    std::optional<RescueArea> nextArea(AreaStatus status, std::int64_t from) const;
    /// The last area of `status` that starts before `before`, cut to end at `before` or earlier.
    std::optional<RescueArea> previousArea(AreaStatus status, std::int64_t before) const;

    RescuePhase phase = RescuePhase::Copying;
    std::int64_t position = 0; ///< where the phase goes on
    int pass = 1; ///< the pass of the phase (copying: 1 skips forwards, 2 sweeps back; retrying: 1..N)

    /// The map as a ddrescue mapfile; one that names `source` when it is given (AddMapfileSource).
    std::string format(const std::string& source = {}) const;
    /// Reads a mapfile of a file of `size` bytes; nothing when it is not one or describes another
    /// size. Areas a mapfile leaves out (before its first or after its last) are untried.
    static std::optional<RescueMap> parse(const std::string& text, std::int64_t size);
    /// The same for a mapfile already read.
    static std::optional<RescueMap> from(const MapFile& file, std::int64_t size);
    /// Whether a mapfile was left by a rescue under way (rather than by one pass that zero-filled
    /// as it went, or by a finished copy).
    static bool underWay(const MapFile& file);

    bool operator==(const RescueMap&) const = default;

  private:
    std::int64_t m_size = 0;
    std::vector<RescueArea> m_areas;
};

/// A number as ddrescue writes it: "0x" and at least eight upper-case hex digits.
std::string MapfileNumber(std::int64_t value);
/// Adds one area line of a mapfile to `text`.
void AddMapfileArea(std::string& text, std::int64_t pos, std::int64_t size, char status);

} // namespace vxn
