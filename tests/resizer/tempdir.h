#pragma once

#include <optional>
#include <string>

// A fresh folder for one test, removed with everything in it when the test ends.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

    // Writes `content` to the file `name` in this folder and returns its path.
    std::string write(const std::string& name, const std::string& content) const;
    // The whole content of the file at `path`; nullopt when it cannot be read.
    static std::optional<std::string> read(const std::string& path);
    static bool exists(const std::string& path);

  private:
    std::string m_path;
};

// `size` bytes in which no short run repeats at a nearby offset, so a part copied from the wrong
// position never matches by accident.
std::string patternBytes(std::size_t size);
