#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vxn::test {

/// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    /// path() + "/" + name
    std::string file(const std::string& name) const;
    /// Writes `bytes` to the file `name` in this folder, replacing what it held, and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const;

  private:
    std::string m_path;
};

void WriteFile(const std::string& path, const std::string& bytes);
/// The whole content of the file at `path`; empty when it cannot be read.
std::string ReadFile(const std::string& path);
/// The whole content of the file at `path`; nullopt when it cannot be opened, so a missing file and
/// an empty one differ.
std::optional<std::string> TryReadFile(const std::string& path);
/// True for anything at `path`, a dangling link included.
bool Exists(const std::string& path);
std::int64_t FileSize(const std::string& path);
/// Reproducible pseudo-random bytes.
std::string RandomBytes(std::size_t count, std::uint32_t seed);
/// What the tree at `root` holds, one sorted row per name: its path below `root`, its mode and
/// kind, its modification time to the nanosecond, and a hash of a file's bytes or a link's text.
/// Two trees with equal listings are the same as `diff -r` plus modes and times would find them.
std::vector<std::string> TreeListing(const std::string& root);

} // namespace vxn::test
