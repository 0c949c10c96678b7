#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sos::test {

// A fresh, empty folder under the system's temporary folder for one test, removed with
// everything in it when it goes. mkdtemp picks the name, so tests running in parallel (in one
// process or many) never share one. Header-only: every test executable may use it.
class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "sos-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder " + pattern);
    path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& Path() const { return path_; }
  std::string File(std::string_view relative) const { return (path_ / relative).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace sos::test
