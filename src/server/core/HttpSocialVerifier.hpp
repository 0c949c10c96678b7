#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/Url.hpp"
#include "server/core/Services.hpp"

namespace boost::asio {
class io_context;
}

namespace server {

// Where a verifier endpoint lives: http://host[:port][/path], plain HTTP only.
std::optional<base::Url> ParseVerifierUrl(std::string_view url);

// Whether a verifier's 200 body takes the sign-in of `socialId`: exactly {"valid": true, "id": it}
// (other keys aside). Any other shape refuses; none throws.
bool VerifierAccepts(const nlohmann::json& body, const std::string& socialId);

// Checks a social sign-in's access token with a verification service over HTTP: it POSTs
//   {"id": <social id>, "accessToken": <token>}
// as JSON and takes the sign-in only on 200 with a JSON body {"valid": true, "id": <the same id>}.
// Anything else (refusal, another id, a bad body, no answer within the deadline) refuses it.
// The token travels only in the body, never in a URL or a log line. Game thread only; `done`
// runs later on the io_context.
class HttpSocialVerifier final : public SocialVerifier {
 public:
  HttpSocialVerifier(boost::asio::io_context& io, base::Url url,
                     std::chrono::milliseconds timeout = std::chrono::seconds(5));
  void Verify(const std::string& socialId, const std::string& accessToken, std::function<void(bool)> done) override;

 private:
  boost::asio::io_context& io_;
  base::Url url_;
  std::chrono::milliseconds timeout_;
};

}  // namespace server
