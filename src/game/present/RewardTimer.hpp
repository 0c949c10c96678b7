#pragma once

#include <string>
#include <string_view>

#include "engine/routine/Clock.hpp"
#include "engine/scene/Behaviour.hpp"
#include "game/Inspectable.hpp"

namespace game {

// The countdown to the next reward video on a text label: shows the time left as "HH:MM:SS" and,
// when it runs out, hides the label's parent (the box holding the countdown) and stops. It does not
// ask the server for anything or show the box again; the next video record does.
//
// Scene: type "RewardTimer" on an object with a Text ("RewardVideo"/"RewardWingsAmt"/"TimeText",
// "NextVideo"/"TimeTxt"); it reads no properties. Inspect shows "startTime" (seconds left),
// "hours", "minutes", "seconds" and "ticking".
class RewardTimer final : public engine::BehaviourOf<RewardTimer>, public Inspectable {
 public:
  static constexpr std::string_view kTypeName = "RewardTimer";
  static constexpr std::string_view kTickName = "UpdateTimer";
  static constexpr double kTickSeconds = 0.01667;

  float startTime = 0.f;
  int hours = 0;
  int minutes = 0;
  int seconds = 0;

  // Starts or restarts from strtTime seconds; a restart while ticking only replaces the time.
  void StartCoundownTimer(float strtTime);
  void UpdateTimer();

  // "HH:MM:SS" of the current parts.
  std::string Formatted() const;

  void Inspect(InspectWriter& out) const override;

 private:
  void Split(float t);
  void Show();

  engine::Clock::Micros lastTick_ = 0;
};

}  // namespace game
