/*
 * Derives a stable identifier by hashing a machine id, an application id and, when given, a data
 * folder. ForThisMachine gathers the parts: the machine id from the first usable file or else the
 * host name, and the folder in a normalised form. Changing the parts, their order or the separator
 * changes the resulting identifiers.
 */
#include "platform/identity/DeviceIdentifier.hpp"

#include <openssl/evp.h>
#include <unistd.h>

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
  // Text of nothing but whitespace becomes empty, which ReadMachineId treats as no id.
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
  // Any failing digest call gives an empty string, and the unique_ptr frees the context on every
  // return.
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return {};
  bool first = true;
  for (const std::string_view part : parts) {
    if (!first && EVP_DigestUpdate(context.get(), &separator, 1) != 1) return {};
    if (EVP_DigestUpdate(context.get(), part.data(), part.size()) != 1) return {};
    first = false;
  }
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0x3A becomes "3a", and the 32 bytes of SHA-256 become 64
    // characters.
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0F];
  }
  return hex;
}

}  // namespace

std::string DeviceIdentifier::Derive(std::string_view machineId, std::string_view applicationId) {
  return HexDigest({machineId, applicationId});
}

std::string DeviceIdentifier::Derive(std::string_view machineId, std::string_view applicationId,
                                     std::string_view dataFolder) {
  // An empty folder must take the two-part form: hashing it as a third part would add a separator
  // and give a different identifier.
  if (dataFolder.empty()) return Derive(machineId, applicationId);
  return HexDigest({machineId, applicationId, dataFolder});
}

std::string DeviceIdentifier::FolderKey(std::string_view dataFolder) {
  if (dataFolder.empty()) return {};
  namespace fs = std::filesystem;
  std::error_code ec;
  // A relative folder is resolved against the current directory, so its key depends on where the
  // process runs.
  fs::path path = fs::absolute(fs::path(dataFolder), ec);
  if (ec) path = fs::path(dataFolder);
  // Resolves symbolic links in the part that exists and accepts a missing tail, so the folder need
  // not exist yet. On an error the unresolved path is used instead.
  fs::path resolved = fs::weakly_canonical(path, ec);
  if (ec) resolved = path;
  // Normalising can leave a trailing separator, so the loop makes "/data/saves/" and "/data/saves"
  // one key; the size test keeps the root "/".
  std::string key = resolved.lexically_normal().string();
  while (key.size() > 1 && key.back() == fs::path::preferred_separator) key.pop_back();
  return key;
}

std::string DeviceIdentifier::ReadMachineId(const std::vector<std::string>& candidates) {
  for (const auto& file : candidates) {
    std::ifstream in(file);
    std::string line;
    // Only the first line of each file counts. A file that is missing, or whose first line is
    // blank, passes the turn to the next candidate.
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

std::string DeviceIdentifier::ForThisMachine(std::string_view applicationId, std::string_view dataFolder) {
  std::string id = ReadMachineId(DefaultSources());
  if (id.empty()) {
    std::array<char, 256> host{};
    // The array starts zeroed and its last byte is withheld from the call, so the name is
    // terminated even if cut short. If this fails too, the machine part stays empty.
    if (gethostname(host.data(), host.size() - 1) == 0) id = host.data();
  }
  return Derive(id, applicationId, FolderKey(dataFolder));
}

}  // namespace platform
