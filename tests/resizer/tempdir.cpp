/*
 * Gives each test a private folder made by mkdtemp under TMPDIR, or under /tmp when TMPDIR is
 * unset or empty. It also offers helpers that write and read whole files there, and a fixed
 * pseudo-random byte filler. The destructor restores the folder's owner permissions before
 * removing the tree.
 */
#include "tests/resizer/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/resizer_test.XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable NUL-terminated buffer rather
    // than the string's own data.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = buffer.data();
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have taken the folder's owner permissions away, and remove_all could then fail to
    // enter it. Errors are ignored because a destructor must not throw.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
    const std::string path = file(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
    return path;
}

std::optional<std::string> TempDir::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool TempDir::exists(const std::string& path) {
    std::error_code ignored;
    // symlink_status does not follow links, so a dangling symlink still counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

std::string patternBytes(std::size_t size) {
    std::string bytes(size, '\0');
    // The fixed seed gives the same bytes on every run. A nonzero xorshift state never becomes
    // zero, so the output never sticks at zero.
    std::uint32_t state = 2463534242u; // xorshift32: cheap, and no period within test sizes
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Only the top 8 bits of each 32-bit state become a byte.
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}
