/*
 * Counts a turn down and shows the remaining share as the fill of the image on the same object.
 * StartTimer sets the length and a full ring, Update lowers it each frame, and StopTimer empties
 * it. ResumeTimer goes through StartTimer first, then corrects the time left.
 */
#include "game/board/Timer.hpp"

#include <algorithm>
#include <string>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/res/PropertyBag.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/Image.hpp"

namespace game {

engine::Image* Timer::Ring() const { return Owner().GetComponent<engine::Image>(); }

void Timer::SetFill(float fill) {
  if (auto* ring = Ring()) ring->SetFillAmount(fill);
}

float Timer::Fill() const {
  const auto* ring = Ring();
  return ring ? ring->FillAmount() : 0.f;
}

void Timer::Load(const engine::PropertyBag& bag) { bag.Read("turnLength", turnLength); }

void Timer::Start() {
  // A ring started while its object was still hidden keeps the turn it was given.
  if (!startedOnce_) SetFill(0.f);
}

void Timer::StartTimer(float seconds) {
  startedOnce_ = true;
  // Written as a negation so that NaN is refused along with zero and negative lengths.
  if (!(seconds > 0.f)) {
    engine::Log::Debug("Timer on \"" + Owner().Name() + "\": turn of " + std::to_string(seconds) +
                       " s not shown: the length must be positive");
    startTime = 0.f;
    timeLeft = 0.f;
    SetFill(0.f);
    return;
  }
  startTime = seconds;
  timeLeft = seconds;
  SetFill(1.f);
}

void Timer::ResumeTimer(float seconds, float left) {
  StartTimer(seconds);
  // A refused length leaves startTime at zero, which must not reach the division below.
  if (startTime <= 0.f) return;
  // With 20 seconds and 5 left the fill is 0.25; 25 left is cut to 20, a full ring.
  timeLeft = std::clamp(left, 0.f, startTime);
  SetFill(timeLeft / startTime);
}

void Timer::StopTimer() {
  timeLeft = 0.f;
  SetFill(0.f);
}

void Timer::Update() {
  timeLeft -= engine::Engine::Current()->clock.DeltaTime();
  // Once the time is used up the ring keeps its last fill.
  if (timeLeft > 0.f && startTime > 0.f) SetFill(timeLeft / startTime);
}

void Timer::Inspect(InspectWriter& out) const {
  out.Field("timeLeft", timeLeft);
  out.Field("startTime", startTime);
  out.Field("fill", Fill());
}

}  // namespace game
