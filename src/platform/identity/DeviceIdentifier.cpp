/*
 * Finds or makes the id of a data folder. ForThisMachine picks the machine text, and
 * ForInstallation reduces the folder to one key, reads the stored id and otherwise chooses between
 * a derived and a random one. Keep then writes it under the final name in one step. Failures along
 * the way fall back to the derived id, which needs nothing stored.
 */
#include "platform/identity/DeviceIdentifier.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include <array>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>

namespace platform {
namespace {

struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::string Trim(std::string text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The SHA-256 of the parts joined by NUL, which keeps ("ab", "c") and ("a", "bc") apart.
std::string HexDigest(std::initializer_list<std::string_view> parts) {
  std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  const char separator = '\0';
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return {};
  bool first = true;
  for (const std::string_view part : parts) {
    // The separator goes before every part but the first, so {"ab", "c"} is hashed as the four
    // bytes a, b, NUL, c.
    if (!first && EVP_DigestUpdate(context.get(), &separator, 1) != 1) return {};
    if (EVP_DigestUpdate(context.get(), part.data(), part.size()) != 1) return {};
    first = false;
  }
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0xAF becomes "af", so the 32 bytes of a SHA-256 give 64 digits.
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0F];
  }
  return hex;
}

// Matches exactly what HexDigest yields on success: 64 lowercase digits. Uppercase or a cut-off
// line fails.
bool IsId(const std::string& text) {
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The first line of `file`, trimmed; nullopt when there is no such file.
std::optional<std::string> ReadKeptId(const std::filesystem::path& file) {
  // An existing but empty file yields an empty string, not nullopt; ForInstallation relies on that
  // to tell a damaged file from an absent one.
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::string line;
  std::getline(in, line);
  return Trim(std::move(line));
}

// A folder that does not exist leaves the iterator at its end, so it counts as holding nothing.
bool HoldsFiles(const std::filesystem::path& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    // A half-written id of a start that died is no sign of use.
    if (!entry.path().filename().string().starts_with(DeviceIdentifier::kFileName)) return true;
  }
  return false;
}

// Two digits per byte: 8 bytes give the 16-digit suffix of a temporary file, 32 give a 64-digit
// secret.
std::optional<std::string> RandomHex(int bytes) {
  std::vector<unsigned char> random(static_cast<std::size_t>(bytes));
  if (RAND_bytes(random.data(), bytes) != 1) return std::nullopt;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : random) {
    hex += kHex[b >> 4];
    hex += kHex[b & 0x0F];
  }
  return hex;
}

// Writes `id` to `file`, owner-only, all at once: into a private temporary file first, which then
// takes the name. Two games starting on one folder together agree on whichever came first (the
// other's id is returned); `replace` puts it over a damaged file. nullopt when it cannot be written.
std::optional<std::string> Keep(const std::filesystem::path& file, const std::string& id, bool replace) {
  const std::optional<std::string> suffix = RandomHex(8);
  if (!suffix) return std::nullopt;
  const std::string temporary = file.string() + ".new-" + *suffix;
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return std::nullopt;
  const std::string line = id + "\n";
  // Flushed to disk before the file gets its final name, so that name should not point at
  // unwritten content after a crash.
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
  ::close(fd);
  std::optional<std::string> result;
  if (written) {
    if (replace) {
      // The rename consumes the temporary name, so there is nothing left to unlink on this return.
      if (::rename(temporary.c_str(), file.c_str()) == 0) return id;
    } else if (::link(temporary.c_str(), file.c_str()) == 0) {
      result = id;
    } else if (errno == EEXIST) {
      // link refuses an existing name, which is how the later of two starts learns it lost; it
      // adopts the winner's id only if that is well formed.
      if (auto other = ReadKeptId(file); other && IsId(*other)) result = *other;
    }
  }
  ::unlink(temporary.c_str());
  return result;
}

}  // namespace

std::string DeviceIdentifier::Derive(std::string_view machineId, std::string_view applicationId) {
  return HexDigest({machineId, applicationId});
}

std::string DeviceIdentifier::Derive(std::string_view machineId, std::string_view applicationId,
                                     std::string_view dataFolder) {
  // Hashing an empty third part would still add a separator and change the result, so this case
  // uses the two-part form.
  if (dataFolder.empty()) return Derive(machineId, applicationId);
  return HexDigest({machineId, applicationId, dataFolder});
}

std::string DeviceIdentifier::FolderKey(std::string_view dataFolder) {
  if (dataFolder.empty()) return {};
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path path = fs::absolute(fs::path(dataFolder), ec);
  if (ec) path = fs::path(dataFolder);
  fs::path resolved = fs::weakly_canonical(path, ec);
  if (ec) resolved = path;
  // From /srv, both "data/" and "./data" become "/srv/data" where no links are involved. The loop
  // below stops at one character so the root stays "/".
  std::string key = resolved.lexically_normal().string();
  while (key.size() > 1 && key.back() == fs::path::preferred_separator) key.pop_back();
  return key;
}

std::string DeviceIdentifier::ReadMachineId(const std::vector<std::string>& candidates) {
  for (const auto& file : candidates) {
    std::ifstream in(file);
    std::string line;
    // Only the first line of each file counts; if it is blank, the next candidate is tried.
    if (in && std::getline(in, line)) {
      line = Trim(std::move(line));
      if (!line.empty()) return line;
    }
  }
  return {};
}

std::vector<std::string> DeviceIdentifier::DefaultSources() {
  return {"/etc/machine-id", "/var/lib/dbus/machine-id"};
}

std::string DeviceIdentifier::ForInstallation(std::string_view machineId, std::string_view applicationId,
                                              std::string_view dataFolder) {
  if (dataFolder.empty()) return Derive(machineId, applicationId);
  namespace fs = std::filesystem;
  // The same key names the folder and enters the hash, so different spellings of one path agree on
  // the id.
  const std::string key = FolderKey(dataFolder);
  const fs::path folder(key);
  const fs::path file = folder / kFileName;
  std::optional<std::string> kept = ReadKeptId(file);
  if (kept && IsId(*kept)) return *kept;
  const std::string derived = Derive(machineId, applicationId, key);
  std::string id = derived;
  // A folder that was used before (or whose device.id is damaged) keeps the id it signed in with.
  if (!kept && !HoldsFiles(folder)) {
    // The folder must be inspected before this point, since the steps below create it and write
    // into it.
    const std::optional<std::string> secret = RandomHex(32);
    if (!secret) return derived;
    id = HexDigest({machineId, applicationId, key, *secret});
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return derived;
  // A kept value here means the file exists but is malformed, so it is replaced; otherwise an id
  // that appeared meanwhile wins. If storing fails, a random id would be lost by the next start,
  // so the derived one is returned.
  return Keep(file, id, kept.has_value()).value_or(derived);
}

std::string DeviceIdentifier::ForThisMachine(std::string_view applicationId, std::string_view dataFolder) {
  std::string id = ReadMachineId(DefaultSources());
  if (id.empty()) {
    std::array<char, 256> host{};
    // One byte less than the zero-filled array is offered, so the name stays terminated even when
    // it fills all 255.
    if (gethostname(host.data(), host.size() - 1) == 0) id = host.data();
  }
  return ForInstallation(id, applicationId, dataFolder);
}

}  // namespace platform
