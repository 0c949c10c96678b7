#include "platform/ads/ViewReport.hpp"

#include <chrono>
#include <memory>
#include <random>

#include "base/UrlQuery.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/ProcessState.hpp"
#include "platform/http/HttpClient.hpp"
#include "platform/net/NetLoop.hpp"

namespace platform::ads {
namespace {

constexpr std::chrono::seconds kTimeout{10};

std::string& Url() {
  static std::string url;
  static const bool registered = engine::ProcessState::Register("platform.ads.ViewReport", [] { url.clear(); });
  (void)registered;
  return url;
}

// A new id per view: the server pays each id once, so a repeated report of one view pays once.
std::string NewViewId() {
  static std::mt19937_64 random{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id = "view-";
  for (std::uint64_t bits = random(), i = 0; i < 16; ++i, bits >>= 4) id += kHex[bits & 15];
  return id;
}

}  // namespace

void ViewReport::SetNetworkUrl(std::string url) {
  if (!url.empty() && url.back() != '/') url += '/';
  Url() = std::move(url);
}

const std::string& ViewReport::NetworkUrl() { return Url(); }

void ViewReport::Send(const std::string& gamerSid) {
  if (Url().empty()) return;
  if (gamerSid.empty()) {
    engine::Log::Debug("finished video not reported to the ad network: no viewer id");
    return;
  }
  const std::string target = Url() + "view?user=" + base::QueryValue(gamerSid) + "&event=" + NewViewId();
  // The frame pacing waits for the answer, as for any request in flight.
  auto busy = std::make_shared<NetLoop::Busy>();
  http::Get(NetLoop::Io(), target, kTimeout, [busy](http::Response response) mutable {
    busy.reset();
    if (response.Ok()) return;
    // The simulator answers with the game server's answer to its callback.
    const std::string why = response.outcome == http::Outcome::HttpStatus
                                ? "status " + std::to_string(response.status) + " " + response.body.substr(0, 200)
                                : response.error;
    engine::Log::Warning("the ad network did not confirm a finished video (no coins for it): " + why);
  });
}

}  // namespace platform::ads
