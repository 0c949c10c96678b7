#pragma once

#include <memory>

#include "engine/Engine.hpp"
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
    AttachToEngine();
    return FakeAdSdk::CreateBanner(unitId, size, position);
  }
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) override {
    AttachToEngine();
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
  void AttachToEngine() {
    auto* engine = engine::Engine::Current();
    if (!engine || engine == attachedEngine_) return;
    attachedEngine_ = engine;
    // The poller dies with its engine; the token stops it from reaching an SDK that is gone.
    std::weak_ptr<bool> alive = aliveToken_;
    engine->pollers.push_back([this, alive] {
      auto* current = engine::Engine::Current();
      if (alive.lock() && current) Poll(current->clock.NowSeconds());
    });
  }

  const engine::Engine* attachedEngine_ = nullptr;
  std::shared_ptr<bool> aliveToken_ = std::make_shared<bool>(true);
};

}  // namespace platform::ads
