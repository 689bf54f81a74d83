#pragma once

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
};

/// Encodes a record in the journal's byte format (little-endian count, reserved, then two
/// one-dimensional string arrays with an unused element 0, each string a 16-bit length and its bytes).
std::vector<std::uint8_t> EncodeJournal(const JournalRecord& record);

/// Decodes the byte format. Damaged input (truncated strings, a count larger than the stored
/// elements, a dimension count other than 1) gives the entries that could be read whole; it never
/// reads outside `bytes`.
JournalRecord DecodeJournal(const std::vector<std::uint8_t>& bytes);

/// The key under which sources are compared: leading and trailing blanks removed, ASCII letters
/// lower-cased (other bytes, such as UTF-8 sequences, compare as they are).
std::string JournalKey(const std::string& source);

} // namespace vxn
