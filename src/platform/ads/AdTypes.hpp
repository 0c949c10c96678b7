#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform::ads {

// Where a banner sits on the screen.
enum class AdPosition { Top, Bottom, Center };

// A banner's size in density-independent pixels.
struct AdSize {
  int width = 320;
  int height = 50;
  static AdSize Banner() { return {320, 50}; }  // the standard banner
  friend bool operator==(const AdSize&, const AdSize&) = default;
};

// What an ad load asks for: test devices and extra parameters ("max_ad_content_rating" = "G").
struct AdRequest {
  static constexpr const char* kTestDeviceSimulator = "SIMULATOR";
  std::vector<std::string> testDevices;
  std::map<std::string, std::string> extras;
};

// The events of one ad. Handlers run on the main thread, inside the SDK call that raises them.
struct AdEvents {
  std::vector<std::function<void()>> onAdLoaded;
  std::vector<std::function<void(const std::string& error)>> onAdFailedToLoad;
  std::vector<std::function<void()>> onAdOpening;
  std::vector<std::function<void()>> onAdClosed;
};

}  // namespace platform::ads
