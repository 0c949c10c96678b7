#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "platform/ads/AdSdk.hpp"

namespace platform::ads {

// An SDK stand-in a test drives by hand: LoadAd only records a pending load; the test decides when
// and how it ends (CompleteLoad / FailLoad) and when the user closes a shown interstitial
// (CloseInterstitial). Every ad it made stays listed, destroyed or not, so a test can read each
// one's state (loaded, visible, destroyed, how often loaded or shown, the last request).
// Events are raised inside those calls, on the caller's thread: the main thread.
class FakeAdSdk : public AdSdk {
 public:
  class FakeBanner;
  class FakeInterstitial;

  std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize size, AdPosition position) override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) override;

  const std::vector<std::shared_ptr<FakeBanner>>& Banners() const { return banners_; }
  const std::vector<std::shared_ptr<FakeInterstitial>>& Interstitials() const { return interstitials_; }

  // End a pending load of the ad; false when it has none pending or is destroyed.
  static bool CompleteLoad(BannerView& banner);
  static bool FailLoad(BannerView& banner, const std::string& error);
  static bool CompleteLoad(InterstitialAd& interstitial);
  static bool FailLoad(InterstitialAd& interstitial, const std::string& error);
  // The user closes a showing interstitial; false when it is not showing.
  static bool CloseInterstitial(InterstitialAd& interstitial);

 protected:
  static double NowSeconds() {
    auto* engine = engine::Engine::Current();
    return engine ? engine->clock.NowSeconds() : 0.0;
  }
  // Handlers may destroy the ad or add handlers, so they run from a copy.
  template <class Handlers, class... Args>
  static void Raise(const Handlers& handlers, const Args&... args) {
    auto copy = handlers;
    for (auto& handler : copy)
      if (handler) handler(args...);
  }

  // The load half of a fake ad, the same for banners and interstitials: a LoadAd only records a
  // pending load, which the test then ends one way or the other.
  struct FakeLoad {
    AdRequest lastRequest;
    bool pending = false;
    bool loaded = false;
    int count = 0;
    double requestedAt = 0.0;

    void Begin(const AdRequest& request) {
      lastRequest = request;
      pending = true;
      requestedAt = NowSeconds();
      ++count;
    }
    bool Finish(bool ok, const std::string& error, const AdEvents& events) {
      if (!pending) return false;
      pending = false;
      if (ok) {
        loaded = true;
        Raise(events.onAdLoaded);
      } else {
        Raise(events.onAdFailedToLoad, error);
      }
      return true;
    }
  };

  std::vector<std::shared_ptr<FakeBanner>> banners_;
  std::vector<std::shared_ptr<FakeInterstitial>> interstitials_;
};

class FakeAdSdk::FakeBanner final : public BannerView {
 public:
  FakeBanner(std::string unitId, AdSize size, AdPosition position)
      : unitId_(std::move(unitId)), size_(size), position_(position) {}

  void LoadAd(const AdRequest& request) override {
    if (!destroyed_) load_.Begin(request);
  }
  void Show() override {
    if (!destroyed_) hidden_ = false;
  }
  void Hide() override {
    if (!destroyed_) hidden_ = true;
  }
  void Destroy() override {
    destroyed_ = true;
    load_.pending = false;
  }

  const std::string& UnitId() const override { return unitId_; }
  AdSize Size() const override { return size_; }
  AdPosition Position() const override { return position_; }
  bool IsLoaded() const override { return load_.loaded && !destroyed_; }
  bool IsVisible() const override { return load_.loaded && !hidden_ && !destroyed_; }
  bool IsDestroyed() const override { return destroyed_; }
  bool IsHidden() const { return hidden_; }
  bool LoadPending() const { return load_.pending && !destroyed_; }
  int LoadCount() const { return load_.count; }
  const AdRequest& LastRequest() const { return load_.lastRequest; }
  double LoadRequestedAt() const { return load_.requestedAt; }

  bool Complete(bool ok, const std::string& error) { return !destroyed_ && load_.Finish(ok, error, events); }

 private:
  std::string unitId_;
  AdSize size_;
  AdPosition position_;
  FakeLoad load_;
  bool hidden_ = false;
  bool destroyed_ = false;
};

class FakeAdSdk::FakeInterstitial final : public InterstitialAd {
 public:
  explicit FakeInterstitial(std::string unitId) : unitId_(std::move(unitId)) {}

  void LoadAd(const AdRequest& request) override {
    if (!destroyed_) load_.Begin(request);
  }
  bool IsLoaded() const override { return load_.loaded && !destroyed_; }
  void Show() override {
    if (destroyed_ || !load_.loaded || showing_) return;
    // Used up by showing: it never shows twice.
    load_.loaded = false;
    showing_ = true;
    ++showCount_;
    Raise(events.onAdOpening);
  }
  void Destroy() override {
    destroyed_ = true;
    load_.pending = false;
    showing_ = false;
  }

  const std::string& UnitId() const override { return unitId_; }
  bool IsShowing() const override { return showing_ && !destroyed_; }
  bool IsDestroyed() const override { return destroyed_; }
  bool LoadPending() const { return load_.pending && !destroyed_; }
  int LoadCount() const { return load_.count; }
  int ShowCount() const { return showCount_; }
  const AdRequest& LastRequest() const { return load_.lastRequest; }
  double LoadRequestedAt() const { return load_.requestedAt; }

  bool Complete(bool ok, const std::string& error) { return !destroyed_ && load_.Finish(ok, error, events); }
  bool Close() {
    if (destroyed_ || !showing_) return false;
    showing_ = false;
    Raise(events.onAdClosed);
    return true;
  }

 private:
  std::string unitId_;
  FakeLoad load_;
  bool showing_ = false;
  bool destroyed_ = false;
  int showCount_ = 0;
};

inline std::shared_ptr<BannerView> FakeAdSdk::CreateBanner(const std::string& unitId, AdSize size, AdPosition position) {
  auto banner = std::make_shared<FakeBanner>(unitId, size, position);
  banners_.push_back(banner);
  return banner;
}

inline std::shared_ptr<InterstitialAd> FakeAdSdk::CreateInterstitial(const std::string& unitId) {
  auto interstitial = std::make_shared<FakeInterstitial>(unitId);
  interstitials_.push_back(interstitial);
  return interstitial;
}

inline bool FakeAdSdk::CompleteLoad(BannerView& banner) {
  auto* fake = dynamic_cast<FakeBanner*>(&banner);
  return fake && fake->Complete(true, {});
}
inline bool FakeAdSdk::FailLoad(BannerView& banner, const std::string& error) {
  auto* fake = dynamic_cast<FakeBanner*>(&banner);
  return fake && fake->Complete(false, error);
}
inline bool FakeAdSdk::CompleteLoad(InterstitialAd& interstitial) {
  auto* fake = dynamic_cast<FakeInterstitial*>(&interstitial);
  return fake && fake->Complete(true, {});
}
inline bool FakeAdSdk::FailLoad(InterstitialAd& interstitial, const std::string& error) {
  auto* fake = dynamic_cast<FakeInterstitial*>(&interstitial);
  return fake && fake->Complete(false, error);
}
inline bool FakeAdSdk::CloseInterstitial(InterstitialAd& interstitial) {
  auto* fake = dynamic_cast<FakeInterstitial*>(&interstitial);
  return fake && fake->Close();
}

}  // namespace platform::ads
