/*
 * Makes a uniquely named folder under the system's temporary directory and deletes it with its
 * contents on destruction, ignoring errors because destructors must not throw.
 */
#include "TempDir.hpp"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace server::contract {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sos-contract-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace server::contract
