#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vxn {

/// One pending copy: the source path and the target its copy started with (empty until then).
struct JournalEntry {
    std::string source;
    std::string target;
    bool operator==(const JournalEntry&) const = default;
};

/// The journal's record in memory: the entries in the order they were added, and the reserved field
/// that is written back as it was read.
struct JournalRecord {
    std::int32_t reserved = 0;
    std::vector<JournalEntry> entries;
    /// False when the bytes it came from were not a whole, well-formed journal (or could not be read),
    /// so that writing `entries` back would lose what could not be read.
    bool intact = true;
};

/// The longest source or target the format can hold: a string's length is a 16-bit field.
constexpr std::size_t kJournalTextMax = 65535;

/// Encodes a record in the journal's byte format (little-endian count, reserved, then two
/// one-dimensional string arrays with an unused element 0, each string a 16-bit length and its bytes).
/// Every source and target must be at most kJournalTextMax bytes long (the caller refuses longer ones).
std::vector<std::uint8_t> EncodeJournal(const JournalRecord& record);

/// Decodes the byte format. Damaged input (truncated strings, a count larger than the stored
/// elements, a dimension count other than 1) gives the entries that could be read whole; it never
/// reads outside `bytes`. `intact` tells whether `bytes` were exactly what EncodeJournal writes for the
/// result (an empty input is an intact empty journal): anything else, trailing bytes included, would
/// lose data when the result is saved over it.
JournalRecord DecodeJournal(const std::vector<std::uint8_t>& bytes);

/// The key under which sources are compared: the path's bytes exactly as they are. Linux names are
/// case-sensitive bytes in no particular encoding, so " a.txt", "a.txt" and "A.txt" are three files.
std::string JournalKey(const std::string& source);

} // namespace vxn
