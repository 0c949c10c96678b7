#include "game/present/GrowIn.hpp"

#include <algorithm>

#include "engine/Engine.hpp"
#include "engine/res/PropertyBag.hpp"
#include "engine/scene/GameObject.hpp"

namespace game {

void GrowIn::Load(const engine::PropertyBag& bag) {
  bag.Read("seconds", seconds);
  bag.Read("from", from);
  bag.Read("lengthOnly", lengthOnly);
  bag.Read("overshoot", overshoot);
}

void GrowIn::Awake() {
  full_ = Owner().transform.localScale;
  elapsed_ = 0.f;
  done_ = seconds <= 0.f;
  Apply(done_ ? 1.f : ShareAt(0.f));
}

float GrowIn::ShareAt(float t) const {
  t = std::clamp(t, 0.f, 1.f);
  if (t >= 1.f) return 1.f;
  // Ease out; with an overshoot, the "back" curve that swings past 1 and settles on it.
  const float u = t - 1.f;
  const float back = std::max(overshoot, 0.f) * 17.0158f;  // 0.1 swings about a tenth past
  const float eased = 1.f + (back + 1.f) * u * u * u + back * u * u;
  return from + (1.f - from) * eased;
}

void GrowIn::Update() {
  if (done_) return;
  auto* engine = engine::Engine::Current();
  elapsed_ += engine ? engine->clock.DeltaTime() : seconds;
  const float t = elapsed_ / seconds;
  if (t >= 1.f) {
    done_ = true;
    Owner().transform.localScale = full_;  // exact, not the curve's last float
    return;
  }
  Apply(ShareAt(t));
}

void GrowIn::Apply(float share) {
  engine::Vec3 scale = full_;
  scale.y *= share;
  if (!lengthOnly) scale.x *= share;
  Owner().transform.localScale = scale;
}

}  // namespace game
