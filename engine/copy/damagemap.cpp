#include "engine/copy/damagemap.h"

#include "engine/copy/reportescape.h"
#include "engine/io/lockedfile.h"
#include "engine/io/uniquefd.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace vxn {

namespace {

constexpr std::int64_t kMaxOffset = std::numeric_limits<std::int64_t>::max();

} // namespace

void DamageMap::add(std::int64_t offset, std::int64_t length) {
    if (length <= 0)
        return;
    if (offset < 0) { // only the part inside the file counts
        length += offset;
        offset = 0;
        if (length <= 0)
            return;
    }
    length = std::min(length, kMaxOffset - offset);
    if (length <= 0)
        return;
    std::int64_t begin = offset;
    std::int64_t end = offset + length;
    // The ranges that overlap or touch [begin, end): from the first that ends at or after `begin` to
    // the last that starts at or before `end`. A copy finds damage in order, so this is usually the
    // last range or none, and the insertion or erasure happens at the back.
    const auto first = std::lower_bound(m_ranges.begin(), m_ranges.end(), begin,
                                        [](const ByteRange& r, std::int64_t at) { return r.end() < at; });
    const auto last = std::upper_bound(first, m_ranges.end(), end,
                                       [](std::int64_t at, const ByteRange& r) { return at < r.offset; });
    if (first == last) {
        m_ranges.insert(first, ByteRange{begin, length});
        return;
    }
    begin = std::min(begin, first->offset);
    end = std::max(end, std::prev(last)->end());
    *first = ByteRange{begin, end - begin};
    m_ranges.erase(std::next(first), last);
}

void DamageMap::cutAt(std::int64_t offset) {
    const auto from = std::lower_bound(m_ranges.begin(), m_ranges.end(), offset,
                                       [](const ByteRange& r, std::int64_t at) { return r.end() <= at; });
    // `from` is the first range that reaches past `offset`: it keeps what lies before `offset`.
    auto erase = from;
    if (from != m_ranges.end() && from->offset < offset) {
        from->length = offset - from->offset;
        ++erase;
    }
    m_ranges.erase(erase, m_ranges.end());
}

std::int64_t DamageMap::damagedBytes() const {
    std::int64_t n = 0;
    for (const auto& r : m_ranges)
        n += r.length;
    return n;
}

std::string DamageMapPathOf(const std::string& target) {
    return target + ".vxmap";
}

namespace {

std::string Hex(std::int64_t value) {
    return MapfileNumber(value);
}

void AddArea(std::string& text, std::int64_t pos, std::int64_t size, char status) {
    AddMapfileArea(text, pos, size, status);
}

} // namespace

std::string FormatDamageMap(const DamageMap& map, std::int64_t fileSize, std::int64_t copiedUpTo) {
    fileSize = std::max<std::int64_t>(fileSize, 0);
    copiedUpTo = std::clamp<std::int64_t>(copiedUpTo, 0, fileSize);
    const bool finished = copiedUpTo == fileSize;

    std::string text = "# Mapfile. Created by Vexanor\n"
                       "# Command line: none (a file copy that wrote zeros where the source could not "
                       "be read)\n";
    text += "# current_pos  current_status  current_pass\n";
    // A finished map says so ('+'); an unfinished one goes on copying where the copy stopped.
    text += Hex(finished ? 0 : copiedUpTo);
    text += finished ? "     +" : "     ?";
    text += "               1\n";
    text += "#      pos        size  status\n";
    if (fileSize == 0) {
        AddArea(text, 0, 0, '?'); // what ddrescue itself writes for an empty input
        return text;
    }
    std::int64_t pos = 0;
    for (const ByteRange& r : map.ranges()) {
        if (r.offset >= copiedUpTo)
            break;
        const std::int64_t end = std::min(r.end(), copiedUpTo);
        if (r.offset > pos)
            AddArea(text, pos, r.offset - pos, '+');
        AddArea(text, r.offset, end - r.offset, '-');
        pos = end;
    }
    if (pos < copiedUpTo)
        AddArea(text, pos, copiedUpTo - pos, '+');
    if (copiedUpTo < fileSize)
        AddArea(text, copiedUpTo, fileSize - copiedUpTo, '?');
    return text;
}

namespace {

// An integer as the mapfile allows it, in the syntax of C++ literals: 0x... hex, 0... octal, else
// decimal. No sign, no suffix, no overflow.
std::optional<std::int64_t> ParseNumber(std::string_view token) {
    int base = 10;
    if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
        base = 16;
        token.remove_prefix(2);
    } else if (token.size() > 1 && token[0] == '0') {
        base = 8;
        token.remove_prefix(1);
    }
    // from_chars would take a sign, which the mapfile has none of.
    if (token.empty() || token.front() == '-')
        return std::nullopt;
    std::int64_t value = 0;
    const char* const end = token.data() + token.size();
    const auto [stop, error] = std::from_chars(token.data(), end, value, base);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// The words of one line, without its comment ('#' up to the end of the line).
std::vector<std::string_view> Words(std::string_view line) {
    if (const auto hash = line.find('#'); hash != std::string_view::npos)
        line = line.substr(0, hash);
    std::vector<std::string_view> words;
    std::size_t at = 0;
    for (;;) {
        at = line.find_first_not_of(" \t\r\v\f", at);
        if (at == std::string_view::npos)
            return words;
        const std::size_t end = std::min(line.find_first_of(" \t\r\v\f", at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
}

bool IsStatusChar(std::string_view word, std::string_view allowed) {
    return word.size() == 1 && allowed.find(word[0]) != std::string_view::npos;
}

bool IsPass(std::string_view word) {
    return !word.empty() && word.size() <= 9 &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           std::stoi(std::string(word)) > 0;
}

} // namespace

std::int64_t MapFile::triedUpTo() const {
    return untried.empty() ? kMaxOffset : untried.ranges().front().offset;
}

namespace {

constexpr std::string_view kSourceComment = "# Source: ";
constexpr std::string_view kCopyStateComment = "# Copy state: ";

void InsertAfterFirstLine(std::string& text, const std::string& line) {
    const std::size_t firstLine = text.find('\n');
    text.insert(firstLine == std::string::npos ? text.size() : firstLine + 1, line + "\n");
}

std::optional<CopyState> ParseCopyState(std::string_view text) {
    CopyState state;
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    const auto number = [&](auto& value, int base, bool last) {
        const auto [stop, error] = std::from_chars(at, end, value, base);
        if (error != std::errc() || stop == at || (last ? stop != end : (stop == end || *stop != ' ')))
            return false;
        at = last ? stop : stop + 1;
        return true;
    };
    if (!number(state.mode, 8, false) || state.mode > 07777 || !number(state.accessedNs, 10, false) ||
        !number(state.modifiedNs, 10, true))
        return std::nullopt;
    return state;
}

} // namespace

void AddMapfileSource(std::string& text, const std::string& source) {
    InsertAfterFirstLine(text, std::string(kSourceComment) + EscapeReportLine(source));
}

void AddMapfileCopyState(std::string& text, const CopyState& state) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", state.mode);
    InsertAfterFirstLine(text, std::string(kCopyStateComment) + mode + " " +
                                   std::to_string(state.accessedNs) + " " + std::to_string(state.modifiedNs));
}

std::optional<MapFile> ParseDamageMap(const std::string& text) {
    MapFile map;
    bool statusSeen = false;
    std::int64_t areas = 0;
    std::int64_t next = 0; // where the next area must start
    bool emptyArea = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line = std::string_view(text).substr(at, end - at);
        const std::vector<std::string_view> w = Words(line);
        at = end + 1;
        if (line.starts_with(kSourceComment))
            map.source = UnescapeReportLine(std::string(line.substr(kSourceComment.size())));
        if (line.starts_with(kCopyStateComment))
            map.copyState = ParseCopyState(line.substr(kCopyStateComment.size()));
        if (w.empty())
            continue;
        if (!statusSeen) {
            // current_pos current_status [current_pass]; mapfiles of old versions have no pass
            if (w.size() < 2 || w.size() > 3 || !ParseNumber(w[0]) || !IsStatusChar(w[1], "?*/-FG+") ||
                (w.size() == 3 && !IsPass(w[2])))
                return std::nullopt;
            statusSeen = true;
            map.position = *ParseNumber(w[0]);
            map.status = w[1][0];
            map.pass = w.size() == 3 ? std::stoi(std::string(w[2])) : 1;
            continue;
        }
        if (w.size() != 3 || !IsStatusChar(w[2], "?*/-+"))
            return std::nullopt;
        const auto pos = ParseNumber(w[0]);
        const auto size = ParseNumber(w[1]);
        if (!pos || !size || *size > kMaxOffset - *pos)
            return std::nullopt;
        // Areas follow each other without gaps or overlaps. Only an empty input's map holds an
        // empty area, and then nothing else.
        if ((areas > 0 && *pos != next) || emptyArea || (*size == 0 && areas > 0))
            return std::nullopt;
        if (areas == 0 && *pos > 0)
            map.untried.add(0, *pos); // nothing is known of what lies before the first area
        emptyArea = *size == 0;
        if (*size > 0)
            map.areas.push_back({*pos, *size, static_cast<AreaStatus>(w[2][0])});
        if (w[2][0] == '?')
            map.untried.add(*pos, *size);
        else if (w[2][0] != '+')
            map.damaged.add(*pos, *size);
        next = *pos + *size;
        ++areas;
    }
    if (!statusSeen)
        return std::nullopt;
    return map;
}

namespace {

// A new file beside `path` for the map, private to the user until it has its mode; its name goes
// to `temp`. -1 with errno set when none could be made.
int CreateTempBeside(const std::string& path, std::string& temp) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> letter(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = path + ".";
        for (int i = 0; i < 6; ++i)
            temp += kLetters[letter(random)];
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

IoResult WriteDamageMap(const std::string& path, const DamageMap& map, std::int64_t fileSize,
                        std::int64_t copiedUpTo, const SourceStamp* mark, unsigned mode) {
    return WriteMapfile(path, FormatDamageMap(map, fileSize, copiedUpTo), mark, mode);
}

IoResult WriteMapfile(const std::string& path, const std::string& text, const SourceStamp* mark,
                      unsigned mode) {
    std::string temp;
    UniqueFd file(CreateTempBeside(path, temp));
    if (!file)
        return IoResult::FromErrno();
    IoResult prepared;
    if (mode != 0600 && ::fchmod(file.get(), static_cast<mode_t>(mode & 0666)) != 0)
        prepared = IoResult::FromErrno();
    if (prepared && mark)
        prepared = SetCopyMark(file.get(), *mark);
    if (prepared.error() == ENOTSUP || prepared.error() == EOPNOTSUPP)
        prepared = {}; // a file system without user attributes: the journal tells whose it is
    if (!prepared) {
        ::unlink(temp.c_str());
        return prepared;
    }
    if (const IoResult committed = CommitTempFile(file, temp, path, text.data(), text.size()); !committed)
        return committed;
    return SyncFolderOf(path);
}

std::optional<MapFile> ReadDamageMap(const std::string& path) {
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!file || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return ParseDamageMap(text);
}

IoResult RemoveDamageMap(const std::string& path) {
    if (::unlink(path.c_str()) != 0)
        return errno == ENOENT ? IoResult() : IoResult::FromErrno();
    return SyncFolderOf(path);
}

} // namespace vxn
