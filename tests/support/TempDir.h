#pragma once

#include <filesystem>
#include <string>

namespace marlo::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // "run" inside it, made private (0700) as a runtime folder must be: for XDG_RUNTIME_DIR.
    std::string RuntimeFolder() const;

  private:
    std::filesystem::path path_;
};

}  // namespace marlo::test
