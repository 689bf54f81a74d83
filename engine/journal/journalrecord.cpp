#include "engine/journal/journalrecord.h"

#include <algorithm>

namespace vxn {
namespace {

class Writer {
  public:
    void u16(std::uint16_t v) { put(v, 2); }
    void u32(std::uint32_t v) { put(v, 4); }
    void text(const std::string& s) {
        u16(static_cast<std::uint16_t>(s.size()));
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
    }
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

  private:
    void put(std::uint32_t v, int width) {
        for (int i = 0; i < width; ++i)
            m_bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    std::vector<std::uint8_t> m_bytes;
};

// Reads little-endian fields; every read past the end fails and leaves the reader failed.
class Reader {
  public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}

    bool u16(std::uint16_t& v) { return get(v, 2); }
    bool u32(std::uint32_t& v) { return get(v, 4); }
    bool text(std::string& s) {
        std::uint16_t length = 0;
        if (!u16(length) || remaining() < length)
            return fail();
        s.assign(reinterpret_cast<const char*>(m_bytes.data() + m_pos), length);
        m_pos += length;
        return true;
    }
    bool skipText() {
        std::uint16_t length = 0;
        if (!u16(length) || remaining() < length)
            return fail();
        m_pos += length;
        return true;
    }
    std::size_t remaining() const { return m_bytes.size() - m_pos; }

  private:
    template <typename T> bool get(T& v, std::size_t width) {
        if (m_failed || remaining() < width)
            return fail();
        v = 0;
        for (std::size_t i = 0; i < width; ++i)
            v |= static_cast<T>(static_cast<T>(m_bytes[m_pos + i]) << (8 * i));
        m_pos += width;
        return true;
    }
    bool fail() {
        m_failed = true;
        return false;
    }

    const std::vector<std::uint8_t>& m_bytes;
    std::size_t m_pos = 0;
    bool m_failed = false;
};

// One stored string array: element index (lower bound + k) holds elements[k].
struct StoredArray {
    std::int32_t lowerBound = 0;
    std::vector<std::string> elements;

    std::string* at(std::int64_t index) {
        const std::int64_t k = index - lowerBound;
        if (k < 0 || k >= static_cast<std::int64_t>(elements.size()))
            return nullptr;
        return &elements[static_cast<std::size_t>(k)];
    }
    // Only the exact layout EncodeJournal writes can be saved back without dropping anything.
    bool canonical(std::int64_t entries) const {
        return lowerBound == 0 && static_cast<std::int64_t>(elements.size()) == entries + 1 &&
               elements.front().empty();
    }
};

// Reads an array as far as it is whole. Returns false when the reader cannot go on to a next field.
bool ReadArray(Reader& in, StoredArray& out) {
    std::uint16_t dims = 0;
    std::uint32_t count = 0, lower = 0;
    if (!in.u16(dims) || dims != 1 || !in.u32(count) || !in.u32(lower))
        return false;
    out.lowerBound = static_cast<std::int32_t>(lower);
    // Nothing is reserved from the count, which a damaged file may set to anything: the strings that
    // are really there are counted first, so the array holds exactly those (grown by doubling, it
    // held up to twice as many while the journal was being read).
    Reader scan = in;
    std::uint32_t whole = 0;
    while (whole < count && scan.skipText())
        ++whole;
    out.elements.reserve(whole);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string s;
        if (!in.text(s))
            return false;
        out.elements.push_back(std::move(s));
    }
    return true;
}

// Makes entries 1..entries for as long as there are sources, moving the strings out of the array
// so that no path is held twice.
void TakeSources(StoredArray& sources, std::int64_t entries, JournalRecord& record) {
    if (entries <= 0)
        return;
    record.entries.reserve(std::min<std::size_t>(static_cast<std::size_t>(entries), sources.elements.size()));
    for (std::int64_t i = 1; i <= entries; ++i) {
        std::string* source = sources.at(i);
        if (!source)
            break;
        record.entries.push_back({std::move(*source), std::string()});
    }
}

// Gives entry i the target stored at index i, where there is one.
void TakeTargets(StoredArray& targets, JournalRecord& record) {
    for (std::size_t k = 0; k < record.entries.size(); ++k)
        if (std::string* target = targets.at(std::int64_t(k) + 1))
            record.entries[k].target = std::move(*target);
}

} // namespace

std::vector<std::uint8_t> EncodeJournal(const JournalRecord& record) {
    Writer out;
    out.u32(static_cast<std::uint32_t>(record.entries.size()));
    out.u32(static_cast<std::uint32_t>(record.reserved));
    for (const bool sources : {true, false}) {
        out.u16(1);
        out.u32(static_cast<std::uint32_t>(record.entries.size() + 1));
        out.u32(0);
        out.text({});
        for (const auto& e : record.entries)
            out.text(sources ? e.source : e.target);
    }
    return out.take();
}

JournalRecord DecodeJournal(const std::vector<std::uint8_t>& bytes) {
    JournalRecord record;
    if (bytes.empty()) // a journal that was just created
        return record;
    record.intact = false;
    Reader in(bytes);
    std::uint32_t count = 0, reserved = 0;
    if (!in.u32(count) || !in.u32(reserved))
        return record;
    record.reserved = static_cast<std::int32_t>(reserved);
    const std::int64_t entries = static_cast<std::int32_t>(count);

    // One array at a time: the sources' strings go into the entries before the targets are read.
    bool canonical = entries >= 0;
    {
        StoredArray sources;
        const bool whole = ReadArray(in, sources);
        canonical = canonical && whole && sources.canonical(entries);
        TakeSources(sources, entries, record);
        if (!whole)
            return record;
    }
    StoredArray targets;
    canonical = ReadArray(in, targets) && canonical && targets.canonical(entries);
    record.intact = canonical && in.remaining() == 0;
    TakeTargets(targets, record);
    return record;
}

std::string JournalKey(const std::string& source) {
    return source;
}

} // namespace vxn
