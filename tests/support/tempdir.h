#pragma once

#include <cstdint>
#include <string>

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

  private:
    std::string m_path;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
std::int64_t FileSize(const std::string& path);
/// Reproducible pseudo-random bytes.
std::string RandomBytes(std::size_t count, std::uint32_t seed);

} // namespace vxn::test
