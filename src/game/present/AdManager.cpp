#include "game/present/AdManager.hpp"

#include <string>

#include "engine/core/Log.hpp"
#include "platform/ads/Ads.hpp"
#include "game/Shell.hpp"

namespace game {

namespace {
// Devices of the team that always get test ads.
const std::vector<std::string> kTestDevices = {};

void LogDropped(const char* what) { engine::Log::Debug(std::string(what) + " dropped: the ad does not exist yet"); }
}  // namespace

platform::ads::AdRequest AdManager::BuildRequest() {
  platform::ads::AdRequest request;
  request.testDevices.push_back(platform::ads::AdRequest::kTestDeviceSimulator);
  request.testDevices.insert(request.testDevices.end(), kTestDevices.begin(), kTestDevices.end());
  // Constructed in place: g++ 12 in Release warns falsely (-Wrestrict) on assigning "G" to a string.
  request.extras.emplace("max_ad_content_rating", "G");
  return request;
}

void AdManager::Awake() {
  RequestBanner();
  RequestInterstitial();
}

void AdManager::Start() {
  // The bottom banner stays out of sight until a screen asks for it.
  HideBanner();
}

void AdManager::RequestBanner() {
  bannerView = platform::ads::Ads::Sdk().CreateBanner(std::string(kBannerUnitId), platform::ads::AdSize::Banner(),
                                                            platform::ads::AdPosition::Bottom);
  bannerView->LoadAd(BuildRequest());
}

void AdManager::RequestInterstitial() {
  interstitial = platform::ads::Ads::Sdk().CreateInterstitial(std::string(kInterstitialUnitId));
  interstitial->LoadAd(BuildRequest());
  engine::Ref<AdManager> self = this;
  interstitial->events.onAdClosed.push_back([self] {
    if (self) self->HandleOnAdClosed();
  });
}

void AdManager::RequestMiddleBanner() {
  Shell::isMiddleBannerVisible = true;
  middleBannerView = platform::ads::Ads::Sdk().CreateBanner(std::string(kBannerUnitId), kMiddleBannerSize,
                                                                  platform::ads::AdPosition::Center);
  engine::Ref<AdManager> self = this;
  std::weak_ptr<platform::ads::BannerView> banner = middleBannerView;
  middleBannerView->events.onAdLoaded.push_back([self, banner] {
    auto loaded = banner.lock();
    if (self && loaded) self->HandleOnBannerAdLoaded(*loaded);
  });
  if (Shell::isMiddleBannerVisible) middleBannerView->LoadAd(BuildRequest());
}

void AdManager::ShowInterstialAd() {
  if (interstitial && interstitial->IsLoaded()) {
    interstitial->Show();
  } else {
    engine::Log::Debug("interstitial skipped: none is loaded");
  }
}

void AdManager::DestroyAd() {
  if (interstitial) interstitial->Destroy();
}

void AdManager::HandleOnBannerAdLoaded(platform::ads::BannerView& sender) {
  // Its confirmation closed while it was loading: it must never appear over another screen.
  // The banner that loaded is the one removed, even if a newer centre banner has replaced it.
  if (!Shell::isMiddleBannerVisible) sender.Destroy();
}

void AdManager::HandleOnAdClosed() { RequestInterstitial(); }

void AdManager::ShowBanner() {
  if (bannerView) {
    bannerView->Show();
  } else {
    LogDropped("bottom banner show");
  }
}

void AdManager::HideBanner() {
  if (bannerView) {
    bannerView->Hide();
  } else {
    LogDropped("bottom banner hide");
  }
}

void AdManager::DestroyMiddleBanner() {
  if (middleBannerView) middleBannerView->Destroy();
}

}  // namespace game
