#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::ads {

// How a shown video ended: watched to the end, closed early, or not shown at all.
enum class ShowResult { Finished, Skipped, Failed };

// What a show carries: the viewer id ("gamer sid") the ad network reports back to the game server
// with its reward callback, so the server knows whom to credit.
struct VideoShowOptions {
  std::string gamerSid;
};

// The events of the video ad SDK. Handlers run on the main thread, from the SDK's per-frame work
// or inside the SDK call that raises them.
struct VideoAdEvents {
  std::vector<std::function<void(const std::string& placementId)>> onReady;
  std::vector<std::function<void(const std::string& placementId)>> onStart;
  std::vector<std::function<void(const std::string& placementId, ShowResult result)>> onFinish;
  std::vector<std::function<void(const std::string& message)>> onError;
};

// The video ad SDK as the game sees it: initialised once with the game id, it fills placements
// ("rewardedVideo", "video") and shows one when asked, with a viewer id. It never pays anything:
// the ad network tells the game server, which credits the coins. No desktop has such an SDK, so
// the process runs a stand-in (see VideoAds).
class VideoAdSdk {
 public:
  virtual ~VideoAdSdk() = default;

  VideoAdEvents events;

  virtual void Initialize(const std::string& gameId, bool testMode) = 0;
  virtual bool IsInitialized() const = 0;
  virtual bool IsReady(const std::string& placementId) const = 0;
  // Shows the placement's video if it is ready; otherwise raises onError and onFinish(Failed).
  virtual void Show(const std::string& placementId, const VideoShowOptions& options) = 0;
  virtual bool IsShowing() const = 0;
};

}  // namespace platform::ads
