/*
 * Turns one HTTP response into a PictureResult: Fetch returns its Pending at once, and the
 * callback later completes it with either the body bytes or a short text from Describe.
 */
#include "game/profile/HttpPictureSource.hpp"

#include <memory>
#include <string>

#include "platform/http/HttpClient.hpp"
#include "platform/net/NetLoop.hpp"

namespace game {

namespace {
std::string Describe(const http::Response& response) {
  switch (response.outcome) {
    case http::Outcome::Success: return {};
    case http::Outcome::HttpStatus: return "HTTP status " + std::to_string(response.status);
    case http::Outcome::Timeout: return "timed out";
    case http::Outcome::NetworkError: break;
  }
  return "network error";
}
}  // namespace

engine::Pending<PictureResult> HttpPictureSource::Fetch(const std::string& url) {
  engine::Pending<PictureResult> pending;
  auto busy = std::make_shared<platform::NetLoop::Busy>();
  // The callback shares ownership of the busy token, so the token lives until the response
  // arrives; it is released before Complete, on success and failure alike.
  http::Get(platform::NetLoop::Io(), url, kTimeout, [pending, busy](http::Response response) {
    busy->Release();
    if (!response.Ok()) {
      pending.Complete(PictureResult{false, {}, Describe(response)});
      return;
    }
    PictureResult result;
    result.ok = true;
    result.bytes.assign(response.body.begin(), response.body.end());
    pending.Complete(std::move(result));
  });
  return pending;
}

}  // namespace game
