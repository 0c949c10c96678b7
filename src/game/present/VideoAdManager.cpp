/*
 * Runs a rewarded video from button to reward using two flags in sequence: awaitingReward_ from
 * Show until the SDK reports the finish, then awaitingServerReward_ until RewardArrived or a
 * timeout. CheckAdAvailability only asks the server through the shell; ShowRewardedAd repeats the
 * internet and sign-in checks, since things may have changed meanwhile. The connecting overlay is
 * the visible state, and HideOverlay takes it down on the paths that end without a reward.
 */
#include "game/present/VideoAdManager.hpp"

#include <optional>
#include <string>

#include "engine/core/Log.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/net/ValueText.hpp"
#include "game/net/VideoData.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/Shell.hpp"
#include "platform/ads/VideoAds.hpp"

namespace game {

namespace {
platform::ads::VideoAdSdk& Sdk() { return platform::ads::VideoAds::Sdk(); }
}  // namespace

void VideoAdManager::Awake() {
  auto& sdk = Sdk();
  if (!sdk.IsInitialized()) sdk.Initialize(gameId, false);
  // The callback stays in the SDK's list after this component is gone. It holds a weak reference
  // and touches this only while alive_ exists, which OnDestroy ends.
  std::weak_ptr<bool> alive = alive_;
  sdk.events.onFinish.push_back([this, alive](const std::string& placementId, platform::ads::ShowResult result) {
    if (alive.lock()) OnFinish(placementId, static_cast<int>(result));
  });
}

void VideoAdManager::OnDestroy() { alive_.reset(); }

void VideoAdManager::HideOverlay(std::string_view why) {
  engine::Log::Debug("video ad: " + std::string(why) + "; the connecting overlay comes down");
  if (Shell* shell = Shell::Current()) shell->CloseConnectingPanel();
}

void VideoAdManager::CheckAdAvailability() {
  Shell* shell = Shell::Current();
  if (!shell) {
    engine::Log::Debug("video ad: availability check dropped: no shell");
    return;
  }
  // The overlay goes up before the checks, so each failing check has to leave through HideOverlay.
  // On success it stays up while the request is out.
  Shell::Show(shell->Entry(ShellScreen::Connecting));
  if (!NetworkManager::isInternetAvailable) return HideOverlay("no video asked for: no internet");
  if (!PlayerData::HasUserId()) return HideOverlay("no video asked for: the server has not signed the user in");
  if (!Sdk().IsReady(placement)) return HideOverlay("no video asked for: the placement is not ready");
  shell->VDSend();
}

void VideoAdManager::ShowRewardedAd() {
  Shell* shell = Shell::Current();
  if (!shell) {
    engine::Log::Debug("video ad: rewarded video dropped: no shell");
    return;
  }
  Shell::Hide(shell->Entry(ShellScreen::RewardAd));
  // Taken down first so the early returns below leave no overlay behind; it is shown again once
  // they have passed.
  Shell::Hide(shell->Entry(ShellScreen::Connecting));
  const std::optional<int> count = ParseInt(VideoData::videocnt);
  // Text that does not parse as a number counts as no slot, just like zero or less.
  if (!count || *count <= 0) {
    engine::Log::Debug("video ad: no rewarded video: no video slot left");
    return;
  }
  if (!NetworkManager::isInternetAvailable) {
    engine::Log::Debug("video ad: no rewarded video: no internet");
    return;
  }
  if (!PlayerData::HasUserId()) {
    engine::Log::Debug("video ad: no rewarded video: no user id");
    return;
  }
  Shell::Show(shell->Entry(ShellScreen::Connecting));
  if (!Sdk().IsReady(placement)) return HideOverlay("the rewarded video is not ready");
  // Set before Show, so a finish reported during that call is still recognised as ours.
  awaitingReward_ = true;
  Sdk().Show(placement, platform::ads::VideoShowOptions{PlayerData::_myid});
}

void VideoAdManager::ShowInterstitialAds() {
  if (!Sdk().IsReady(std::string(kInterstitialPlacement))) {
    engine::Log::Debug("video ad: interstitial skipped: the placement is not ready");
    return;
  }
  Sdk().Show(std::string(kInterstitialPlacement), platform::ads::VideoShowOptions{});
}

void VideoAdManager::OnFinish(const std::string& placementId, int result) {
  // Interstitials report through the same event; the placement and the flag filter them out, along
  // with a repeated finish for one video.
  if (placementId != placement || !awaitingReward_) return;
  awaitingReward_ = false;
  if (static_cast<platform::ads::ShowResult>(result) != platform::ads::ShowResult::Finished) {
    HideOverlay("the rewarded video ended without a reward");
    return;
  }
  // Watched: the server credits the coins and its "SVDR" takes the overlay down. Should that
  // message not come, the overlay still comes down after a while.
  awaitingServerReward_ = true;
  StartCoroutine(AwaitReward());
}

engine::Routine VideoAdManager::AwaitReward() {
  co_await engine::Wait{kRewardWaitSeconds};
  // RewardArrived cleared the flag during the wait, so there is nothing left to time out.
  if (!awaitingServerReward_) co_return;
  awaitingServerReward_ = false;
  Shell* shell = Shell::Current();
  if (shell && Shell::IsShown(shell->Entry(ShellScreen::Connecting))) HideOverlay("no reward message after the video");
}

void VideoAdManager::Inspect(InspectWriter& out) const {
  out.Field("gameId", gameId);
  out.Field("placement", placement);
  out.Field("awaitingReward", awaitingReward_);
  out.Field("awaitingServerReward", awaitingServerReward_);
}

}  // namespace game
