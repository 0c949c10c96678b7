#pragma once

#include <string_view>

#include "engine/core/Math.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Component.hpp"

namespace engine {

// A rectangle of its object that points can be tested against (the board's cells take taps this
// way). Size and offset are in the object's local units, so the object's scale and its parents'
// apply. A rotated box is tested by the axis-aligned bounds of its corners, which is exact for
// quarter turns. There is no simulation: colliders only answer queries (see Physics2D).
class BoxCollider2D final : public BehaviourOf<BoxCollider2D> {
 public:
  static constexpr std::string_view kTypeName = "BoxCollider2D";

  Vec2 size{1.f, 1.f};
  Vec2 offset;
  bool isTrigger = false;  // kept from scene files; queries see triggers too

  Rect WorldBounds() const;
  bool Contains(Vec2 worldPoint) const { return WorldBounds().Contains(worldPoint); }

  void Load(const PropertyBag& bag) override;
};

}  // namespace engine
