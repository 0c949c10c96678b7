#pragma once

#include <memory>
#include <string_view>

#include "engine/scene/Behaviour.hpp"
#include "platform/ads/AdSdk.hpp"

namespace game {

// The banner and interstitial ads of the display network: a standard bottom banner (created once,
// then only shown and hidden), a 250 x 250 centre banner per quit confirmation, and an interstitial
// reloaded after every close. It decides nothing about when ads appear: the shell, the match driver
// and room selection show, hide and destroy the banners through bannerView and middleBannerView
// (or the null-safe helpers below) and ask for interstitials with ShowInterstialAd. Rewarded video
// is another component's business.
//
// Scene: type "AdManager" on one long-lived object; it reads no properties. Callers find it by type
// (FindObjectOfType<AdManager>(true)) or through the shell's adManagerIns.
class AdManager final : public engine::BehaviourOf<AdManager> {
 public:
  static constexpr std::string_view kTypeName = "AdManager";
  static constexpr std::string_view kBannerUnitId = "sosquorvel-banner-main";
  static constexpr std::string_view kInterstitialUnitId = "sosquorvel-interstitial-main";
  static constexpr platform::ads::AdSize kMiddleBannerSize{250, 250};

  std::shared_ptr<platform::ads::BannerView> bannerView;
  std::shared_ptr<platform::ads::BannerView> middleBannerView;
  std::shared_ptr<platform::ads::InterstitialAd> interstitial;

  void Awake() override;
  void Start() override;

  void RequestBanner();
  void RequestInterstitial();
  void RequestMiddleBanner();
  void ShowInterstialAd();
  void DestroyAd();
  void HandleOnBannerAdLoaded(platform::ads::BannerView& sender);
  void HandleOnAdClosed();

  // Null-safe banner calls for the shell and the match driver.
  void ShowBanner();
  void HideBanner();
  void DestroyMiddleBanner();

  // The request every ad load carries: the emulator and the test devices, rated "G" only.
  static platform::ads::AdRequest BuildRequest();
};

}  // namespace game
