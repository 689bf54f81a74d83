/*
 * Finds, replaces and tests for the name characters that FAT-like file systems refuse. One test,
 * the table plus every control byte, serves the listing, the substitution and the error check
 * behind a creation probe.
 */
#include "engine/io/safename.h"

#include "engine/io/paths.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace vxn {
namespace {

constexpr std::string_view kRefused = "\\:*?\"<>|";

bool IsRefused(unsigned char c) {
    return c < 0x20 || kRefused.find(char(c)) != std::string_view::npos;
}

} // namespace

std::string RefusedCharactersIn(const std::string& name) {
    std::string found;
    for (const unsigned char c : name) {
        if (!IsRefused(c))
            continue;
        std::string shown(1, char(c));
        if (c < 0x20) {
            char octal[8];
            // A control byte shows as a backslash and three octal digits, e.g. tab 0x09 as \011,
            // so it stays visible.
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            shown = octal;
        }
        if (found.find(shown) == std::string::npos)
            found += (found.empty() ? "" : " ") + shown;
    }
    return found;
}

std::string SafeNameOf(const std::string& name) {
    std::string safe;
    safe.reserve(name.size());
    for (const unsigned char c : name) {
        if (!IsRefused(c)) {
            safe += char(c);
        } else if (c < 0x20) {
            safe += "\xEF\xBF\xBD"; // U+FFFD
        } else {
            // The full-width forms U+FF01..U+FF5E stand 0xFEE0 above ASCII: three bytes in UTF-8.
            const unsigned wide = 0xFEE0u + c;
            // For '?' (0x3F), wide is 0xFF1F, which encodes as EF BC 9F.
            safe += char(0xE0 | (wide >> 12));
            safe += char(0x80 | ((wide >> 6) & 0x3F));
            safe += char(0x80 | (wide & 0x3F));
        }
    }
    return safe;
}

bool NameRefused(const std::string& path, int error) {
    if (error == EINVAL || error == EILSEQ)
        return true;
    struct stat st {};
    // ENOENT counts only when the name holds a refused character and the folder exists, so a
    // missing folder is not taken for a refused name.
    return error == ENOENT && !RefusedCharactersIn(FileNameOf(path)).empty() &&
           ::stat(FolderOf(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FolderRefusesCharacters(const std::string& folder) {
    // Asked only for names that hold such characters, which are rare: no need to remember.
    const std::string probe = WithTrailingSlash(folder) + ".vexanor-probe?" + std::to_string(::getpid());
    // O_EXCL and O_NOFOLLOW make the probe a new file of its own, never an existing one or a
    // link's target; the pid keeps probes of different processes apart.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return NameRefused(probe, errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
}

} // namespace vxn
