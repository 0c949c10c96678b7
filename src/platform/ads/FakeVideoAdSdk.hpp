#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/ads/VideoAdSdk.hpp"

namespace platform::ads {

// A video ad SDK stand-in a test drives by hand: placements are ready when the test says so
// (SetReady), a show is recorded with its placement and viewer id, and the video ends when the
// test ends it (Finish). Events are raised inside those calls, on the caller's thread.
class FakeVideoAdSdk : public VideoAdSdk {
 public:
  struct Shown {
    std::string placementId;
    std::string gamerSid;
  };

  void Initialize(const std::string& gameId, bool testMode) override {
    initializedWith.push_back(gameId);
    testModeAsked = testMode;
    initialized_ = true;
  }
  bool IsInitialized() const override { return initialized_; }
  bool IsReady(const std::string& placementId) const override {
    return initialized_ && !showing_ && ready_.contains(placementId);
  }
  void Show(const std::string& placementId, const VideoShowOptions& options) override {
    if (!IsReady(placementId)) {
      Raise(events.onError, "placement " + placementId + " is not ready");
      Raise(events.onFinish, placementId, ShowResult::Failed);
      return;
    }
    showing_ = true;
    current_ = placementId;
    shows.push_back({placementId, options.gamerSid});
    Raise(events.onStart, placementId);
  }
  bool IsShowing() const override { return showing_; }

  // Makes a placement ready (raising onReady) or not.
  void SetReady(const std::string& placementId, bool ready) {
    if (!ready) {
      ready_.erase(placementId);
      return;
    }
    ready_.insert(placementId);
    Raise(events.onReady, placementId);
  }
  // Ends the showing video; false when none is showing.
  bool Finish(ShowResult result) {
    if (!showing_) return false;
    showing_ = false;
    Raise(events.onFinish, current_, result);
    return true;
  }

  std::vector<std::string> initializedWith;  // game ids, one per Initialize
  bool testModeAsked = false;
  std::vector<Shown> shows;

 protected:
  // Handlers may add handlers, so they run from a copy.
  template <class Handlers, class... Args>
  static void Raise(const Handlers& handlers, const Args&... args) {
    auto copy = handlers;
    for (auto& handler : copy)
      if (handler) handler(args...);
  }

  bool initialized_ = false;
  bool showing_ = false;
  std::string current_;
  std::set<std::string> ready_;
};

}  // namespace platform::ads
