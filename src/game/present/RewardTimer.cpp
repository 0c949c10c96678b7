#include "game/present/RewardTimer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/Text.hpp"

namespace game {

namespace {
engine::Clock::Micros Now() {
  auto* engine = engine::Engine::Current();
  return engine ? engine->clock.Now() : 0;
}
}  // namespace

void RewardTimer::Split(float t) {
  // A tick may overshoot zero by more than a second after a long frame; the label never shows a
  // negative time.
  t = std::max(t, 0.f);
  seconds = static_cast<int>(std::fmod(t, 60.f));
  minutes = static_cast<int>(t / 60.f) % 60;
  hours = static_cast<int>(t / 3600.f) % 24;
}

std::string RewardTimer::Formatted() const {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", hours, minutes, seconds);
  return buffer;
}

void RewardTimer::Show() {
  if (auto* label = Owner().GetComponent<engine::Text>()) {
    label->text = Formatted();
  } else {
    engine::Log::Debug("reward countdown on \"" + Owner().Name() + "\" has no Text to show it on");
  }
}

void RewardTimer::StartCoundownTimer(float strtTime) {
  startTime = strtTime;
  Split(startTime);
  Show();
  lastTick_ = Now();
  if (!IsInvoking(kTickName)) InvokeRepeating(std::string(kTickName), [this] { UpdateTimer(); }, 0.0, kTickSeconds);
}

void RewardTimer::UpdateTimer() {
  // Counts by the clock rather than by ticks, so a tick that runs late (or twice in a frame) keeps
  // the countdown exact.
  const engine::Clock::Micros now = Now();
  const float elapsed = static_cast<float>(engine::Clock::ToSeconds(now - lastTick_));
  lastTick_ = now;
  if (startTime > 0.f) {
    startTime -= elapsed;
    Split(startTime);
  } else {
    if (auto* box = Owner().Parent()) box->SetActive(false);
    CancelInvoke(kTickName);
  }
  Show();
}

void RewardTimer::Inspect(InspectWriter& out) const {
  out.Field("startTime", startTime);
  out.Field("hours", hours);
  out.Field("minutes", minutes);
  out.Field("seconds", seconds);
  out.Field("ticking", IsInvoking(kTickName));
}

}  // namespace game
