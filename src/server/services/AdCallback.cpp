#include "server/services/AdCallback.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>

#include "server/store/ProfileRules.hpp"

namespace server {
namespace {

constexpr std::size_t kDigestBytes = 32;
constexpr std::size_t kHexDigits = 2 * kDigestBytes;

std::array<unsigned char, kDigestBytes> Mac(std::string_view secret, std::string_view text) {
  std::array<unsigned char, kDigestBytes> digest{};
  unsigned int length = 0;
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
       reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data(), &length);
  return digest;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // upper case is not the agreed form
}

}  // namespace

// The order and spelling are part of the signature: user "u1" and event "e2" give
// "user=u1&event=e2", and any change here makes existing signers fail. Values go in unescaped.
std::string AdCallbackText(std::string_view user, std::string_view event) {
  std::string text = "user=";
  text += user;
  text += "&event=";
  text += event;
  return text;
}

std::string SignAdCallback(std::string_view secret, std::string_view user, std::string_view event) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto digest = Mac(secret, AdCallbackText(user, event));
  std::string hex;
  hex.reserve(kHexDigits);
  for (unsigned char b : digest) {
    // High half first: the byte 0xA7 becomes "a7", the order CheckAdCallback reads back.
    hex += kHex[b >> 4];
    hex += kHex[b & 0x0F];
  }
  return hex;
}

// The form is judged before the secret, so a malformed id or signature gives BadParameters even
// when no secret is set.
AdCallbackCheck CheckAdCallback(std::string_view secret, std::string_view user, std::string_view event,
                                std::string_view sig) {
  if (!IsWireId(user) || !IsWireId(event) || sig.size() != kHexDigits) {
    return AdCallbackCheck::BadParameters;
  }
  std::array<unsigned char, kDigestBytes> given{};
  for (std::size_t i = 0; i < kDigestBytes; ++i) {
    const int high = HexValue(sig[2 * i]);
    const int low = HexValue(sig[2 * i + 1]);
    if (high < 0 || low < 0) {
      return AdCallbackCheck::BadParameters;
    }
    // "a7" gives 10 << 4 | 7 = 167.
    given[i] = static_cast<unsigned char>(high << 4 | low);
  }
  if (secret.empty()) {
    return AdCallbackCheck::BadSignature;  // no secret configured: nothing can be genuine
  }
  const auto expected = Mac(secret, AdCallbackText(user, event));
  // CRYPTO_memcmp takes the same time wherever the bytes differ, so the response time does not
  // show how much of a signature matched.
  return CRYPTO_memcmp(expected.data(), given.data(), kDigestBytes) == 0 ? AdCallbackCheck::Good
                                                                        : AdCallbackCheck::BadSignature;
}

int AdCallbackHttpStatus(AdCallbackCheck check) {
  switch (check) {
    case AdCallbackCheck::Good:
      return 200;
    case AdCallbackCheck::BadParameters:
      return 400;
    case AdCallbackCheck::BadSignature:
      return 403;
  }
  return 400;
}

int AdCallbackHttpStatus(VideoCreditStatus status) {
  switch (status) {
    case VideoCreditStatus::Credited:
    // A repeated callback is answered like the first, so the sender sees success both times.
    case VideoCreditStatus::AlreadyCredited:
      return 200;
    case VideoCreditStatus::NoSlot:
      return 409;
    case VideoCreditStatus::UnknownUser:
    case VideoCreditStatus::BadRequest:
      return 400;
    case VideoCreditStatus::Failed:
      // A server error, unlike the 4xx answers, tells the sender that the request itself was not
      // at fault.
      return 503;
  }
  return 503;
}

}  // namespace server
