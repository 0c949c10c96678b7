#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace server {

class DataFolderError : public std::runtime_error {
 public:
  explicit DataFolderError(const std::string& what) : std::runtime_error(what) {}
};

// Where the server keeps its files when --data does not say: $XDG_DATA_HOME/sos-server, else
// ~/.local/share/sos-server.
std::filesystem::path DefaultDataFolder();
// Creates the folder (owner only) when missing. Throws DataFolderError.
void EnsureDataFolder(const std::filesystem::path& folder);

// A secret kept in a file of its own (the admin token, the ad secret): read when the file exists,
// else made from 32 random bytes as hex and written readable by the owner only. Throws
// DataFolderError.
std::string ReadOrCreateSecret(const std::filesystem::path& file);
// Reads an existing secret file. Throws DataFolderError.
std::string ReadSecret(const std::filesystem::path& file);

}  // namespace server
