#pragma once

#include <string_view>

#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Object.hpp"
#include "game/Inspectable.hpp"

namespace engine {
class Image;
class PropertyBag;
}  // namespace engine

namespace game {

// The turn ring of an online seat: a radial-fill image on the seat's "RedAnim" / "GreenAnim"
// object that empties as the turn's time runs out. It only shows time; it decides nothing when the
// time is up (the server does).
//
// Scene: type "Timer" next to an Image (imageType "Filled", fillMethod radial) on the same object.
// Property "turnLength": seconds used by StartTimer() without an argument (default 15), standing in
// for the turn length of the latest turn-start message.
class Timer final : public engine::BehaviourOf<Timer>, public Inspectable {
 public:
  static constexpr std::string_view kTypeName = "Timer";

  float startTime = 0.f;  // length of the current turn, seconds
  float timeLeft = 0.f;   // seconds left
  float turnLength = 15.f;

  // A full ring for a turn of `seconds`. A length that is not positive leaves the ring empty.
  void StartTimer(float seconds);
  void StartTimer() { StartTimer(turnLength); }
  // A turn of `seconds` that began earlier: `left` of it remains (a match come back to).
  void ResumeTimer(float seconds, float left);
  // Empties the ring at once.
  void StopTimer();

  // The ring's current fill, 0 to 1 (0 when the object has no Image).
  float Fill() const;

  void Load(const engine::PropertyBag& bag) override;
  void Start() override;   // an empty ring until the first turn starts
  void Update() override;  // counts down
  // timeLeft, startTime, fill
  void Inspect(InspectWriter& out) const override;

 private:
  engine::Image* Ring() const;
  void SetFill(float fill);

  bool startedOnce_ = false;  // StartTimer ran, so Start must not empty the ring
};

}  // namespace game
