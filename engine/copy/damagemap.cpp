// Placeholder until the damage map lands; replaced in full by its implementation.
#include "engine/copy/damagemap.h"

namespace vxn {

void DamageMap::add(std::int64_t offset, std::int64_t length) {
    if (length > 0)
        m_ranges.push_back({offset, length});
}
void DamageMap::cutAt(std::int64_t) {}
std::int64_t DamageMap::damagedBytes() const {
    std::int64_t n = 0;
    for (const auto& r : m_ranges)
        n += r.length;
    return n;
}
std::string DamageMapPathOf(const std::string& target) {
    return target + ".vxmap";
}
std::string FormatDamageMap(const DamageMap&, std::int64_t, std::int64_t) {
    return {};
}
std::optional<DamageMap> ParseDamageMap(const std::string&) {
    return std::nullopt;
}
int WriteDamageMap(const std::string&, const DamageMap&, std::int64_t, std::int64_t) {
    return 0;
}
std::optional<DamageMap> ReadDamageMap(const std::string&) {
    return std::nullopt;
}
bool RemoveDamageMap(const std::string&) {
    return true;
}

} // namespace vxn
