/*
 * Folds file names to lower case and finds the stored spelling of a name in a folder whose file
 * system ignores case. FoldCase decodes UTF-8 by hand, lowers each letter through a C.UTF-8 locale
 * made once, and encodes it again. StoredNameOf folds each folder entry and compares it with the
 * folded wanted name.
 */
#include "engine/io/namefold.h"

#include "engine/io/filesystemkind.h"
#include "engine/io/paths.h"
#include "engine/io/uniquefd.h"

#include <clocale>
#include <cstdint>
#include <cwctype>
#include <dirent.h>
#include <fcntl.h>

namespace vxn {
namespace {

// The C library's UTF-8 locale, made once; null when the system has none.
locale_t Utf8Locale() {
    // Made on the first call only and kept for the process; every later call gets the same handle.
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

// Decodes the UTF-8 sequence at `at`; its length goes to `length`, 0 when it is not valid.
char32_t DecodeUtf8(const std::string& s, std::size_t at, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    // Leads from 0x80 to 0xC1 get n 0: continuation bytes, and starts of overlong two-byte forms.
    const std::size_t n = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    length = 0;
    if (n == 0 || at + n > s.size())
        return 0;
    // The lead keeps its 7-n payload bits; for C3 A9, 0xC3 & 0x1F is 3, then (3 << 6) | 0x29 is
    // 0xE9.
    char32_t c = lead & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not valid UTF-8.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    length = n;
    return c;
}

void EncodeUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string FoldCase(const std::string& name) {
    std::string folded;
    folded.reserve(name.size());
    const locale_t locale = Utf8Locale();
    for (std::size_t at = 0; at < name.size();) {
        const auto byte = static_cast<unsigned char>(name[at]);
        if (byte < 0x80) {
            folded += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
            ++at;
            continue;
        }
        std::size_t length = 0;
        const char32_t c = DecodeUtf8(name, at, length);
        // An invalid byte is copied alone and decoding resumes at the next byte, so a broken name
        // folds the same way on every call.
        if (length == 0) {
            folded += static_cast<char>(byte);
            ++at;
            continue;
        }
        // Without a UTF-8 locale, letters past ASCII keep their case and only ASCII folds.
        EncodeUtf8(locale ? static_cast<char32_t>(::towlower_l(static_cast<wint_t>(c), locale)) : c, folded);
        at += length;
    }
    return folded;
}

std::string StoredNameOf(const std::string& path) {
    UniqueFd folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder || !FolderFoldsCase(folder.get()))
        return {};
    // From here the listing owns the descriptor, and closedir closes it.
    DIR* listing = ::fdopendir(folder.release());
    if (!listing)
        return {};
    const std::string wanted = FoldCase(FileNameOf(path));
    std::string stored;
    // The first entry whose folded name matches wins; at the end of the listing, or on a read
    // error, `stored` stays empty.
    while (const dirent* entry = ::readdir(listing)) {
        if (FoldCase(entry->d_name) == wanted) {
            stored = entry->d_name;
            break;
        }
    }
    ::closedir(listing);
    return stored;
}

} // namespace vxn
