#pragma once

#include <filesystem>

namespace server::contract {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// test is done. One per server under test: its data folder and its config file.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace server::contract
