/*
 * Chooses and creates the folder for the server's files, and reads or makes the secrets that each
 * sit in a file of their own. ReadOrCreateSecret hands over to ReadSecret when the file is already
 * there, so a stored secret goes through the same trimming and empty check on either route. A
 * secret that cannot be read or made ends in a DataFolderError.
 */
#include "server/core/DataFolder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace server {
namespace {

// Strips newlines, carriage returns and spaces from the end; tabs and leading blanks stay.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

std::filesystem::path DefaultDataFolder() {
  // An empty variable counts as unset, hence the look at its first character.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "sos-server";
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "sos-server";
  }
  // With neither variable set, the folder is relative to the working directory.
  return std::filesystem::path(".sos-server");
}

void EnsureDataFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  // A folder that already exists keeps the permissions it has.
  if (std::filesystem::is_directory(folder, ec)) return;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw DataFolderError("cannot create data folder " + folder.string() + ": " + ec.message());
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
}

std::string ReadSecret(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw DataFolderError("cannot read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  std::string secret = Trimmed(text.str());
  if (secret.empty()) throw DataFolderError(file.string() + " is empty");
  return secret;
}

std::string ReadOrCreateSecret(const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) return ReadSecret(file);

  unsigned char bytes[32];
  std::ifstream random("/dev/urandom", std::ios::binary);
  if (!random.read(reinterpret_cast<char*>(bytes), sizeof bytes)) throw DataFolderError("cannot read /dev/urandom");
  static const char kHex[] = "0123456789abcdef";
  std::string secret;
  for (unsigned char b : bytes) {
    // High half first: 0x3f adds '3', then 'f', so 32 bytes give 64 characters.
    secret += kHex[b >> 4];
    secret += kHex[b & 15];
  }
  // O_EXCL: two servers starting at once never overwrite each other's secret.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    // The file appeared after the exists() check above, so its content is what counts.
    if (errno == EEXIST) return ReadSecret(file);
    throw DataFolderError("cannot create " + file.string() + ": " + std::strerror(errno));
  }
  // ReadSecret trims this newline off again, so later starts get the same text as is returned
  // here.
  const std::string line = secret + "\n";
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  if (!written) throw DataFolderError("cannot write " + file.string());
  return secret;
}

}  // namespace server
