#pragma once

#include <string_view>

#include "engine/core/Math.hpp"
#include "engine/scene/Behaviour.hpp"

namespace game {

// Makes a new board piece arrive instead of appearing: from the moment it is created, its local
// scale grows from a share of the scale it was made with back to exactly that scale, in a fraction
// of a second. A placed letter pops in (both axes, a little past full size before settling); a
// scoring line draws itself out from its middle cell (its length only). It is presentation alone:
// nothing waits for it, and once done the piece's scale is exactly what it was made with.
//
// Scene: type "GrowIn" on a template's root. Properties: "seconds" (default 0.15), "from" (the
// starting share of the scale, default 0), "lengthOnly" (grow y only; default false), "overshoot"
// (how far past full size it swings, as a share; default 0).
class GrowIn final : public engine::BehaviourOf<GrowIn> {
 public:
  static constexpr std::string_view kTypeName = "GrowIn";

  float seconds = 0.15f;
  float from = 0.f;
  bool lengthOnly = false;
  float overshoot = 0.f;

  void Load(const engine::PropertyBag& bag) override;
  // At creation, so the first frame the piece is drawn in is already its first step.
  void Awake() override;
  void Update() override;

  bool Done() const { return done_; }
  // The share of the full scale at progress t (0 to 1): from at 0, exactly 1 at 1.
  float ShareAt(float t) const;

 private:
  void Apply(float share);

  engine::Vec3 full_{1.f, 1.f, 1.f};
  float elapsed_ = 0.f;
  bool done_ = false;
};

}  // namespace game
