/*
 * Turns 15 random bytes into a 20-character id, three bytes to four characters at a time, or
 * returns nothing when the generator fails.
 */
#include "sio/server/RandomId.hpp"

#include <array>

#include <openssl/rand.h>

namespace sio::srv {

std::optional<std::string> RandomId() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::array<unsigned char, 15> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return std::nullopt;
  std::string id;
  id.reserve(20);
  // 15 bytes are exactly 20 six-bit groups: no padding.
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Bytes 1, 2, 3 form 0x010203, whose six-bit groups 0, 16, 8, 3 give "AQID".
    const unsigned group = (unsigned{bytes[i]} << 16) | (unsigned{bytes[i + 1]} << 8) | unsigned{bytes[i + 2]};
    for (int shift = 18; shift >= 0; shift -= 6) id.push_back(kAlphabet[(group >> shift) & 0x3f]);
  }
  return id;
}

}  // namespace sio::srv
