#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "support/TempDir.hpp"

namespace enginetest {

// A fresh, empty folder for one test (see sos::test::TempDir), with small helpers to write and
// read its files.
class TempFolder {
 public:
  const std::filesystem::path& Path() const { return folder_.Path(); }
  std::string File(std::string_view relative) const { return (Path() / relative).string(); }

  // Writes bytes exactly as given, creating the folders on the way.
  std::string Write(std::string_view relative, std::string_view bytes) const {
    const auto file = Path() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.string();
  }
  std::string Read(std::string_view relative) const {
    std::ifstream in(Path() / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool Exists(std::string_view relative) const { return std::filesystem::exists(Path() / relative); }

 private:
  sos::test::TempDir folder_{"sos-test"};
};

}  // namespace enginetest
