/*
 * Free bytes beside a path from statvfs, and a gauge that counts one look down across a batch of
 * files.
 */
#include "engine/io/freespace.h"

#include "engine/io/paths.h"

#include <algorithm>
#include <sys/statvfs.h>

namespace vxn {

std::optional<std::int64_t> FreeBytesFor(const std::string& path) {
    const std::string folder = FolderOf(path);
    struct statvfs fs {};
    // A file system that reports zero blocks gives no usable count, so it answers nothing.
    if (::statvfs(folder.c_str(), &fs) != 0 || fs.f_blocks == 0)
        return std::nullopt;
    return std::int64_t(fs.f_bavail) * std::int64_t(fs.f_frsize);
}

std::optional<std::int64_t> FreeSpaceGauge::freeBytesFor(const std::string& path, std::int64_t needed,
                                                         Clock::time_point now) {
    std::string folder = FolderOf(path);
    // The cached count is reused only when fresh, of this folder and not below `needed`; a cached
    // nothing is reused too.
    const bool counted = folder == m_folder && now - m_lookedAt < kFresh && (!m_free || *m_free >= needed);
    if (!counted) {
        m_free = m_look(path);
        m_folder = std::move(folder);
        m_lookedAt = now;
    }
    const std::optional<std::int64_t> free = m_free;
    // The caller gets the count from before this file; e.g. 100 free and 30 needed returns 100 and
    // keeps 70, never below 0.
    if (m_free && needed > 0)
        *m_free -= std::min(needed, *m_free);
    return free;
}

} // namespace vxn
