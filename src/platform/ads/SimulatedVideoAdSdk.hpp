#pragma once

#include <memory>
#include <string>

#include "engine/Engine.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Object.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "platform/ads/EnginePolling.hpp"
#include "platform/ads/FakeVideoAdSdk.hpp"
#include "platform/ads/ViewReport.hpp"

namespace platform::ads {

// The video ad SDK the game runs with on machines without one. Initialising makes the placements
// "rewardedVideo" and "video" ready kFillSeconds of game time later; a shown video plays for
// kVideoSeconds of game time and then finishes (Finished), and its placement fills again
// kFillSeconds after that. A rewarded video watched to the end is reported to the ad network, if
// one is set (ViewReport), which has the game server pay for it. While it plays, a full-screen "video" lies over the game: a dark
// backdrop, a title, the seconds left and a close button that ends it early (Skipped). In the
// window that is what the player sees; headless it is only objects in the scene, and the clock
// ends the video. It follows the running engine's clock and joins that engine's per-frame polling
// the first time it is used with it.
class SimulatedVideoAdSdk final : public FakeVideoAdSdk {
 public:
  static constexpr double kFillSeconds = 1.0;
  static constexpr double kVideoSeconds = 5.0;
  static constexpr const char* kOverlayName = "VideoAdOverlay";
  static constexpr const char* kRewardedPlacement = "rewardedVideo";
  static constexpr const char* kPlacements[] = {kRewardedPlacement, "video"};

  void Initialize(const std::string& gameId, bool testMode) override {
    FakeVideoAdSdk::Initialize(gameId, testMode);
    polling_.Attach();
    fillAt_ = Now() + kFillSeconds;
  }

  void Show(const std::string& placementId, const VideoShowOptions& options) override {
    polling_.Attach();
    const bool wasReady = IsReady(placementId);
    FakeVideoAdSdk::Show(placementId, options);
    if (!wasReady) return;
    ready_.erase(placementId);
    viewer_ = options.gamerSid;
    endAt_ = Now() + kVideoSeconds;
    BuildOverlay();
  }

  // The player closes the video before its end.
  void CloseEarly() { End(ShowResult::Skipped); }

  // Fills due placements, counts the video down and ends it when its time is up.
  void Poll(double nowSeconds) {
    if (fillAt_ >= 0 && nowSeconds >= fillAt_) {
      fillAt_ = -1;
      for (const char* placement : kPlacements)
        if (!ready_.contains(placement)) SetReady(placement, true);
    }
    if (!showing_) return;
    if (nowSeconds >= endAt_) {
      End(ShowResult::Finished);
      return;
    }
    if (auto* countdown = overlay_ ? overlay_->Find("Countdown") : nullptr)
      if (auto* text = countdown->GetComponent<engine::Text>())
        text->text = std::to_string(static_cast<int>(endAt_ - nowSeconds + 0.999)) + " s";
  }

 private:
  static double Now() {
    auto* engine = engine::Engine::Current();
    return engine ? engine->clock.NowSeconds() : 0.0;
  }

  void End(ShowResult result) {
    if (!showing_) return;
    if (auto* engine = engine::Engine::Current(); engine && overlay_) engine->GetScene().Destroy(overlay_.Get());
    overlay_ = nullptr;
    fillAt_ = Now() + kFillSeconds;
    // Only a rewarded video watched to the end earns anything, as with a real network.
    if (result == ShowResult::Finished && current_ == kRewardedPlacement) ViewReport::Send(viewer_);
    Finish(result);
  }

  static engine::GameObject* Box(engine::Scene& scene, const char* name, engine::GameObject* parent, engine::Vec2 size,
                                 engine::Vec2 position) {
    auto* object = scene.CreateObject(name, parent);
    auto* box = object->AddComponent<engine::RectTransform>();
    box->sizeDelta = size;
    box->SetAnchoredPosition(position);
    return object;
  }

  static void Label(engine::GameObject* object, std::string words, int size) {
    auto* text = object->AddComponent<engine::Text>();
    text->text = std::move(words);
    text->fontSize = size;
    text->color = {1.f, 1.f, 1.f, 1.f};
    text->alignment = engine::TextAlignment::Center;
    text->bold = true;
  }

  void BuildOverlay() {
    auto* engine = engine::Engine::Current();
    if (!engine) return;
    auto& scene = engine->GetScene();
    auto* root = scene.CreateObject(kOverlayName);
    auto* rootBox = root->AddComponent<engine::RectTransform>();
    rootBox->anchorMin = {0.f, 0.f};
    rootBox->anchorMax = {1.f, 1.f};
    rootBox->sizeDelta = {0.f, 0.f};
    root->AddComponent<engine::Canvas>()->sortingOrder = 1000;
    auto* backdrop = root->AddComponent<engine::Image>();
    backdrop->color = {0.02f, 0.05f, 0.15f, 0.96f};
    Label(Box(scene, "Title", root, {640.f, 96.f}, {0.f, 160.f}), "Video ad", 56);
    Label(Box(scene, "Countdown", root, {640.f, 80.f}, {0.f, 40.f}),
          std::to_string(static_cast<int>(kVideoSeconds)) + " s", 40);
    auto* close = Box(scene, "CloseButton", root, {264.f, 96.f}, {0.f, -160.f});
    close->AddComponent<engine::Image>()->color = {0.24f, 0.55f, 1.f, 1.f};
    std::weak_ptr<bool> alive = aliveToken_;
    close->AddComponent<engine::Button>()->onClick.push_back([this, alive] {
      if (alive.lock()) CloseEarly();
    });
    Label(Box(scene, "Text", close, {264.f, 96.f}, {0.f, 0.f}), "Close", 34);
    overlay_ = root;
  }

  double fillAt_ = -1;
  double endAt_ = 0;
  std::string viewer_;  // the showing video's viewer id
  engine::Ref<engine::GameObject> overlay_;
  // For the close button: it may outlive this SDK in the scene.
  std::shared_ptr<bool> aliveToken_ = std::make_shared<bool>(true);
  EnginePolling polling_{[this](double now) { Poll(now); }};
};

}  // namespace platform::ads
