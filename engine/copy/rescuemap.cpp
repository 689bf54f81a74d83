/*
 * Keeps the status of every byte of a damaged copy as a sorted list of areas, and turns it into a
 * ddrescue mapfile and back. After construction, mark() is the only method that changes the areas:
 * it splits those it overlaps and joins equal neighbours, keeping them gapless and in order. The
 * lookups rely on that order for their binary searches. parse() and from() rebuild a map by
 * marking each listed area onto a fresh, wholly untried map.
 */
#include "engine/copy/rescuemap.h"

#include "engine/copy/damagemap.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace vxn {

// The value is printed as unsigned with at least eight digits, so 4096 gives "0x00001000"; 24
// bytes hold "0x", sixteen digits and the terminator.
std::string MapfileNumber(std::int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%08" PRIX64, static_cast<std::uint64_t>(value));
    return text;
}

void AddMapfileArea(std::string& text, std::int64_t pos, std::int64_t size, char status) {
    text += MapfileNumber(pos);
    text += "  ";
    text += MapfileNumber(size);
    text += "  ";
    text += status;
    text += '\n';
}

// A negative size counts as zero, and an empty map holds no areas; any other size starts as one
// untried area over the whole file.
RescueMap::RescueMap(std::int64_t size) : m_size(std::max<std::int64_t>(size, 0)) {
    if (m_size > 0)
        m_areas.push_back({0, m_size, AreaStatus::Untried});
}

void RescueMap::mark(std::int64_t offset, std::int64_t length, AreaStatus status) {
    std::int64_t begin = std::max<std::int64_t>(offset, 0);
    std::int64_t end = std::min(offset + std::max<std::int64_t>(length, 0), m_size);
    if (begin >= end)
        return;
    // The areas the new one overlaps keep what lies outside it; a neighbour of the same status
    // joins it.
    const auto first = std::upper_bound(m_areas.begin(), m_areas.end(), begin,
                                        [](std::int64_t at, const RescueArea& a) { return at < a.end(); });
    // first is the area holding begin, and it exists because begin < end <= m_size and the areas
    // cover [0, m_size). last stops at the first area starting at or after end, so [first, last)
    // is every area the new one touches.
    auto last = first;
    while (last != m_areas.end() && last->offset < end)
        ++last;
    // The areas in middle replace the erased ones. E.g. one untried [0, 100) marked Finished over
    // [10, 30) becomes [0, 10) ?, [10, 30) +, [30, 100) ?.
    std::vector<RescueArea> middle;
    if (first->offset < begin)
        middle.push_back({first->offset, begin - first->offset, first->status});
    middle.push_back({begin, end - begin, status});
    const RescueArea& tail = *std::prev(last);
    if (tail.end() > end)
        middle.push_back({end, tail.end() - end, tail.status});
    const auto at = m_areas.erase(first, last);
    const auto index = static_cast<std::size_t>(at - m_areas.begin());
    m_areas.insert(at, middle.begin(), middle.end());
    // Join equal neighbours, from the area before the change to the one after it.
    std::size_t i = index > 0 ? index - 1 : 0;
    // stop indexes the area just after the change, and each join shifts it down by one. Marking
    // [30, 100) Finished in the example above starts at [10, 30) + and joins into [0, 10) ?, [10,
    // 100) +.
    std::size_t stop = index + middle.size();
    while (i + 1 < m_areas.size() && i < stop) {
        if (m_areas[i].status == m_areas[i + 1].status) {
            m_areas[i].length += m_areas[i + 1].length;
            m_areas.erase(m_areas.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            --stop;
        } else {
            ++i;
        }
    }
}

// An offset at or past the end reads as Finished, and so does any offset of an empty map.
AreaStatus RescueMap::statusAt(std::int64_t offset) const {
    const auto at = std::upper_bound(m_areas.begin(), m_areas.end(), offset,
                                     [](std::int64_t o, const RescueArea& a) { return o < a.end(); });
    return at == m_areas.end() ? AreaStatus::Finished : at->status;
}

std::int64_t RescueMap::bytesWith(AreaStatus status) const {
    std::int64_t n = 0;
    for (const RescueArea& a : m_areas)
        if (a.status == status)
            n += a.length;
    return n;
}

std::size_t RescueMap::areasWith(AreaStatus status) const {
    return static_cast<std::size_t>(std::count_if(m_areas.begin(), m_areas.end(),
                                                  [&](const RescueArea& a) { return a.status == status; }));
}

// Areas of other statuses are skipped, and only an area holding from is cut. With [0, 10) untried
// and [10, 100) finished, untried from 5 gives [5, 10), and from 10 gives nothing.
std::optional<RescueArea> RescueMap::nextArea(AreaStatus status, std::int64_t from) const {
    auto at = std::upper_bound(m_areas.begin(), m_areas.end(), from,
                               [](std::int64_t o, const RescueArea& a) { return o < a.end(); });
    for (; at != m_areas.end(); ++at) {
        if (at->status != status)
            continue;
        const std::int64_t begin = std::max(at->offset, from);
        return RescueArea{begin, at->end() - begin, status};
    }
    return std::nullopt;
}

// lower_bound finds the first area starting at or after before, so stepping back visits only
// earlier ones. With [0, 10) untried, before 5 gives [0, 5).
std::optional<RescueArea> RescueMap::previousArea(AreaStatus status, std::int64_t before) const {
    auto at = std::lower_bound(m_areas.begin(), m_areas.end(), before,
                               [](const RescueArea& a, std::int64_t o) { return a.offset < o; });
    while (at != m_areas.begin()) {
        --at;
        if (at->status != status)
            continue;
        const std::int64_t end = std::min(at->end(), before);
        return RescueArea{at->offset, end - at->offset, status};
    }
    return std::nullopt;
}

std::string RescueMap::format(const std::string& source) const {
    std::string text = "# Mapfile. Created by Vexanor\n"
                       "# Command line: none (a file copy that reads damaged areas again in phases)\n";
    text += "# current_pos  current_status  current_pass\n";
    text += MapfileNumber(position);
    text += "     ";
    text += static_cast<char>(phase);
    text += "               " + std::to_string(pass) + "\n";
    text += "#      pos        size  status\n";
    if (m_areas.empty())
        AddMapfileArea(text, 0, 0, '?');
    for (const RescueArea& a : m_areas)
        AddMapfileArea(text, a.offset, a.length, static_cast<char>(a.status));
    if (!source.empty())
        AddMapfileSource(text, source);
    return text;
}

std::optional<RescueMap> RescueMap::parse(const std::string& text, std::int64_t size) {
    const std::optional<MapFile> file = ParseDamageMap(text);
    return file ? from(*file, size) : std::nullopt;
}

std::optional<RescueMap> RescueMap::from(const MapFile& file, std::int64_t size) {
    if (file.status == 'F' || file.status == 'G')
        return std::nullopt;
    // Only a last area ending past size is refused. A mapfile that stops short is taken with its
    // tail left untried, and mark() clips anything before zero.
    if (!file.areas.empty() && file.areas.back().end() > size)
        return std::nullopt;
    RescueMap map(size);
    for (const RescueArea& a : file.areas)
        map.mark(a.offset, a.length, a.status);
    map.phase = static_cast<RescuePhase>(file.status);
    map.position = std::clamp<std::int64_t>(file.position, 0, size);
    map.pass = file.pass;
    return map;
}

bool RescueMap::underWay(const MapFile& file) {
    if (file.status == '*' || file.status == '/' || file.status == '-')
        return true;
    if (file.status != '?')
        return false;
    // One pass leaves what it copied, then what it did not reach: an untried area with anything
    // after it, or an area left for trimming or scraping, is a rescue's.
    bool untriedSeen = false;
    // Finished, bad, finished, untried is one pass that reached part of the file, which is false
    // at pass 1. Finished, untried, finished shows a skip, which is true.
    for (const RescueArea& a : file.areas) {
        if (a.status == AreaStatus::NonTrimmed || a.status == AreaStatus::NonScraped)
            return true;
        if (untriedSeen && a.status != AreaStatus::Untried)
            return true;
        untriedSeen = untriedSeen || a.status == AreaStatus::Untried;
    }
    return file.pass > 1;
}

} // namespace vxn
