/*
 * Implements the test folder and the file helpers. TempDir makes a unique folder with mkdtemp and
 * removes it with everything in it when destroyed. The free functions write, read, stat and list
 * files by path so tests can compare results. TreeListing walks a tree with lstat, never following
 * links, and returns sorted text rows, so two trees compare as two vectors.
 */
#include "tests/support/tempdir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace vxn::test {

TempDir::TempDir() {
    // mkdtemp replaces the six trailing X's in place, so the pattern buffer itself becomes the
    // path.
    std::string pattern = (std::filesystem::temp_directory_path() / "vxn-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() {
    // The error_code overloads report failure here instead of throwing out of the destructor.
    std::error_code ignored;
    // A test may have taken away the folder's own permissions; without them nothing in it goes.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::file(const std::string& name) const {
    return m_path + "/" + name;
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    const std::string path = file(name);
    WriteFile(path, bytes);
    return path;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // flush returns the stream, whose false state also catches a failed open or write above.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    // A missing file and an empty one both give an empty string here.
    return TryReadFile(path).value_or(std::string());
}

std::optional<std::string> TryReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::int64_t FileSize(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link gives its target's size; any failure gives -1.
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

std::string RandomBytes(std::size_t count, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::string s(count, '\0');
    // Only the low byte of each 32-bit draw is used; the same seed and count give the same bytes.
    for (auto& c : s)
        c = static_cast<char>(gen() & 0xFF);
    return s;
}

std::vector<std::string> TreeListing(const std::string& root) {
    std::vector<std::string> rows;
    // The stack starts with the empty relative path, meaning root itself, listed as "."; entries
    // below get relative paths starting with "/".
    std::vector<std::string> pending{""};
    while (!pending.empty()) {
        const std::string relative = pending.back();
        pending.pop_back();
        const std::string path = root + relative;
        struct stat st {};
        // A name that vanished between listing and lstat is skipped.
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        std::string row = (relative.empty() ? "." : relative) + " " + std::to_string(st.st_mode) + " " +
                          std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
        if (S_ISREG(st.st_mode))
            row += " " + std::to_string(std::hash<std::string>{}(ReadFile(path)));
        if (S_ISLNK(st.st_mode)) {
            std::error_code error;
            row += " -> " + std::filesystem::read_symlink(path, error).string();
        }
        rows.push_back(row);
        if (S_ISDIR(st.st_mode)) {
            std::error_code error;
            // With the error_code overload a folder that cannot be opened yields no entries, so it
            // is listed but not descended into.
            for (const auto& entry : std::filesystem::directory_iterator(path, error))
                pending.push_back(relative + "/" + entry.path().filename().string());
        }
    }
    // Sorting makes the rows independent of the stack's order and of the order the folders list
    // their entries in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace vxn::test
