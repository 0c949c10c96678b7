#pragma once

#include <memory>
#include <string>

#include "platform/ads/AdTypes.hpp"
#include "platform/ads/BannerView.hpp"
#include "platform/ads/InterstitialAd.hpp"

namespace platform::ads {

// The banner and interstitial ad SDK as the game sees it: it makes ad objects, and they load and
// raise their events on the main thread. No desktop has such an SDK, so the process runs a
// stand-in (see Ads for which one).
class AdSdk {
 public:
  virtual ~AdSdk() = default;

  virtual std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize size, AdPosition position) = 0;
  virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) = 0;
};

}  // namespace platform::ads
