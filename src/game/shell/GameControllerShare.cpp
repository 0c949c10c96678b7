/*
 * Answers the shell's share, rate, more-games and settings buttons. Fixed addresses from
 * ShellSettings go through the local Open helper, while this game's store page is put together
 * from a prefix and the device's identifier. One prompt, to rate or to share, may appear shortly
 * after launch, and isLaunchGame limits it to a single chance.
 */
#include <string>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/device/Device.hpp"
#include "game/GameRandom.hpp"
#include "game/present/GeneralSharing.hpp"
#include "game/shell/GameController.hpp"
#include "game/shell/ShellSettings.hpp"

namespace game {
namespace {

void Open(std::string_view url) {
  if (engine::Engine* engine = engine::Engine::Current()) engine->GetDevice().OpenUrl(std::string(url));
}

}  // namespace

void GameController::FBLike() { Open(ShellSettings::kFacebookPage); }

void GameController::TwitterLike() { Open(ShellSettings::kTwitterPage); }

void GameController::RateUs() { OpenStorePage(); }

void GameController::OpenStorePage() {
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) return;
  engine::Device& device = engine->GetDevice();
  // Any platform name other than "IPhonePlayer" falls to the Android store.
  const std::string_view prefix = device.PlatformName() == "IPhonePlayer" ? ShellSettings::kAppleStorePrefix
                                                                          : ShellSettings::kAndroidStorePrefix;
  device.OpenUrl(std::string(prefix) + device.ApplicationIdentifier());
}

void GameController::MoreGame() { SetShown(moreGamePanel, !IsShown(moreGamePanel)); }

void GameController::CloseMoreGamePanel() { Hide(moreGamePanel); }

// Only names listed in kOtherGames open a page, so a button cannot pass an address of its own.
void GameController::OpenGame(std::string_view gameName) {
  for (const auto& game : ShellSettings::kOtherGames) {
    if (game.key == gameName) {
      Open(game.storePage);
      return;
    }
  }
  engine::Log::Debug("shell: OpenGame(\"" + std::string(gameName) + "\") dropped: no such game");
}

void GameController::Setting() {
  if (isSetting) {
    // The buttons fly back and hide themselves (MoveButton).
    isSetting = false;
    return;
  }
  // The buttons are activated before isSetting changes; empty entries in btn are skipped.
  for (const auto& button : btn)
    if (button) button->SetActive(true);
  isSetting = true;
}

void GameController::StartOpenShareOrRateUS() { StartCoroutine(OpenShareOrRateUS()); }

engine::Routine GameController::OpenShareOrRateUS() {
  co_await engine::Wait{1};
  // Tested after the wait, so of several routines started within the same second only the first to
  // resume goes on.
  if (!isLaunchGame) co_return;
  // The first draw decides whether a prompt appears at all, the second which one.
  if (GameRandom::Range(0, 10) <= 4) {
    if (GameRandom::Range(0, 10) <= 4) Show(rateUsPanel);
    else Show(iOSSharePanel);
  }
  // Cleared even when no prompt was drawn, so the chance is not repeated.
  isLaunchGame = false;
}

void GameController::OpeniOSSharePopup() { Show(iOSSharePanel); }

void GameController::ShareiOSLink() {
  if (auto* sharing = Owner().GetComponent<GeneralSharing>()) sharing->StartShareiosLink();
  else engine::Log::Debug("shell: share dropped: no GeneralSharing on the shell's object");
  Hide(iOSSharePanel);
}

}  // namespace game
