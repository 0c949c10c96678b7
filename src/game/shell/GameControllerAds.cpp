/*
 * Shows the preloader panel for a second, then requests an interstitial from the source adtype
 * selects: 0 the ad manager, 1 the video component. A missing source or another number is logged
 * and nothing else happens.
 */
#include "engine/core/Log.hpp"
#include "game/present/AdManager.hpp"
#include "game/present/VideoAdManager.hpp"
#include "game/shell/GameController.hpp"

namespace game {

void GameController::StartInterstitialPreLoader() { StartCoroutine(InterstitialPreLoader()); }

engine::Routine GameController::InterstitialPreLoader() {
  Show(preloaderPanel);
  co_await engine::Wait{1};
  DisplayInterstialAds();
  // Hidden right after the request, even when the ad was dropped, so the panel does not stay up.
  Hide(preloaderPanel);
}

void GameController::DisplayInterstialAds() {
  switch (adtype) {
    case 0:
      if (adManagerIns) adManagerIns->ShowInterstialAd();
      else engine::Log::Debug("shell: interstitial dropped: no ad manager in the scene");
      return;
    case 1:
      if (VideoAdManager* video = VideoAds()) video->ShowInterstitialAds();
      else engine::Log::Debug("shell: interstitial of the video network dropped: no video-ad component");
      return;
    default:
      engine::Log::Debug("shell: interstitial dropped: unknown ad type " + std::to_string(adtype));
      return;
  }
}

}  // namespace game
