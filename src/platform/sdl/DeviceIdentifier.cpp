/*
 * ForThisMachine takes the first usable line from the id files, or else the host name, and hands
 * it with the application id to Derive, which hashes both and writes the digest as hex. Nothing is
 * kept between calls, so the result depends on the inputs alone.
 */
#include "platform/sdl/DeviceIdentifier.hpp"

#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <memory>

namespace platform::sdl {
namespace {

struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Text of nothing but whitespace comes back empty, which makes ReadMachineId go on to its next
// file.
std::string Trim(std::string text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string DeviceIdentifier::Derive(std::string_view machineId, std::string_view applicationId) {
  std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  // The separator keeps ("ab", "c") and ("a", "bc") apart.
  const char separator = '\0';
  // The chain stops at the first failing step, and the caller then gets an empty string instead of
  // a digest.
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(context.get(), machineId.data(), machineId.size()) != 1 ||
      EVP_DigestUpdate(context.get(), &separator, 1) != 1 ||
      EVP_DigestUpdate(context.get(), applicationId.data(), applicationId.size()) != 1 ||
      EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1)
    return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // The high four bits come first, so 0x3A is written as "3a"; the 32 bytes of SHA-256 make 64
    // characters.
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0F];
  }
  return hex;
}

std::string DeviceIdentifier::ReadMachineId(const std::vector<std::string>& candidates) {
  for (const auto& file : candidates) {
    std::ifstream in(file);
    std::string line;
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

std::string DeviceIdentifier::ForThisMachine(std::string_view applicationId) {
  std::string id = ReadMachineId(DefaultSources());
  if (id.empty()) {
    // The zeroed array and the size less one leave a closing null even when a long name is cut.
    std::array<char, 256> host{};
    if (gethostname(host.data(), host.size() - 1) == 0) id = host.data();
  }
  return Derive(id, applicationId);
}

}  // namespace platform::sdl
