#pragma once

#include <string>
#include <string_view>

#include "engine/routine/Routine.hpp"
#include "engine/scene/Behaviour.hpp"
#include "game/Inspectable.hpp"

namespace platform::ads {
class VideoAdSdk;
}

namespace game {

// Drives the video ad SDK: initialises it with the game id at start-up, answers the reward-video
// button (connecting overlay, then the video request "VD" when a video can be shown), plays the
// rewarded video once the server granted a slot ("VDR"), and shows the SDK's own interstitials when
// the shell's ad type names the video network. It pays nothing: the ad network tells the game
// server, which credits the coins and sends "SVDR".
//
// It also takes the connecting overlay down whenever no video follows (a failed check, a video not
// ready, no slot left, a video closed without reward), so the overlay never stays up for good.
//
// Scene: type "VideoAdManager" on "GameController"; it reads no properties. Binding:
// "VideoAdManager.CheckAdAvailability" (the reward-video button). Inspect shows "gameId",
// "placement" and "awaitingReward".
class VideoAdManager final : public engine::BehaviourOf<VideoAdManager>, public Inspectable {
 public:
  static constexpr std::string_view kTypeName = "VideoAdManager";
  static constexpr std::string_view kGameId = "3418675";
  static constexpr std::string_view kRewardedPlacement = "rewardedVideo";
  static constexpr std::string_view kInterstitialPlacement = "video";
  // How long the overlay waits for the server's reward message after a watched video.
  static constexpr double kRewardWaitSeconds = 10.0;

  std::string gameId{kGameId};
  std::string placement{kRewardedPlacement};

  void Awake() override;
  void OnDestroy() override;

  void CheckAdAvailability();
  void ShowRewardedAd();
  void ShowInterstitialAds();
  // The server's reward message ("SVDR") came: the watched video needs no more waiting for it.
  void RewardArrived() { awaitingServerReward_ = false; }

  void Inspect(InspectWriter& out) const override;

 private:
  void OnFinish(const std::string& placementId, int result);
  engine::Routine AwaitReward();
  static void HideOverlay(std::string_view why);

  bool awaitingReward_ = false;        // a rewarded video of ours is showing
  bool awaitingServerReward_ = false;  // watched; the server's reward message has not come yet
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace game
