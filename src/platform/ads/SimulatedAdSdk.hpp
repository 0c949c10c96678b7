#pragma once

#include <memory>
#include <string>

#include "platform/ads/EnginePolling.hpp"
#include "platform/ads/FakeAdSdk.hpp"

namespace platform::ads {

// The stand-in the game runs with on machines without an ad SDK: every load succeeds after
// kLoadDelaySeconds of game time, and a shown interstitial is closed again in the next frame, as if
// the user dismissed it at once. Nothing is drawn and nothing is logged. It follows the running
// engine's clock and joins that engine's per-frame polling the first time it is used with it.
class SimulatedAdSdk final : public FakeAdSdk {
 public:
  static constexpr double kLoadDelaySeconds = 0.5;

  std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize size, AdPosition position) override {
    polling_.Attach();
    return FakeAdSdk::CreateBanner(unitId, size, position);
  }
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) override {
    polling_.Attach();
    return FakeAdSdk::CreateInterstitial(unitId);
  }

  // Completes the loads that are due and closes shown interstitials.
  void Poll(double nowSeconds) {
    // Copies: an event handler may create ads while this runs.
    auto banners = banners_;
    for (auto& banner : banners)
      if (banner->LoadPending() && nowSeconds - banner->LoadRequestedAt() >= kLoadDelaySeconds) banner->Complete(true, {});
    auto interstitials = interstitials_;
    for (auto& interstitial : interstitials) {
      if (interstitial->IsShowing()) interstitial->Close();
      if (interstitial->LoadPending() && nowSeconds - interstitial->LoadRequestedAt() >= kLoadDelaySeconds)
        interstitial->Complete(true, {});
    }
  }

 private:
  EnginePolling polling_{[this](double now) { Poll(now); }};
};

}  // namespace platform::ads
