#pragma once

#include <string>
#include <string_view>

#include "server/store/ServiceRecords.hpp"

namespace server {

// The ad network's server-to-server confirmation of a watched video:
//   GET /adcallback?user=<AccountId>&event=<eventId>&sig=<hex>
// where sig is the lower-case hex HMAC-SHA256 of the exact text "user=<AccountId>&event=<eventId>"
// under the shared ad secret. This checks parameters and signature (in constant time); paying the
// video once per event id is the store's CreditVideo.
enum class AdCallbackCheck {
  Good,
  BadParameters,  // user or event not [A-Za-z0-9_-]{1,64}, sig not 64 hex digits
  BadSignature,   // well-formed, but not signed with the secret (or no secret is configured)
};

// The signed text and its signature, as the ad network (and the ad simulator) computes them.
std::string AdCallbackText(std::string_view user, std::string_view event);
std::string SignAdCallback(std::string_view secret, std::string_view user, std::string_view event);

AdCallbackCheck CheckAdCallback(std::string_view secret, std::string_view user, std::string_view event,
                                std::string_view sig);

// The HTTP answer for a callback: 200 "ok" when credited or already credited, 403 for a bad
// signature, 400 for bad parameters or an unknown user, 409 when no video slot is left, 503 when
// the store failed.
int AdCallbackHttpStatus(AdCallbackCheck check);
int AdCallbackHttpStatus(VideoCreditStatus status);

}  // namespace server
