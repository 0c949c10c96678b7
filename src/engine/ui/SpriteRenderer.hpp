#pragma once

#include <string_view>

#include "engine/core/Math.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Component.hpp"
#include "engine/ui/SpriteSlot.hpp"

namespace engine {

// A sprite drawn in the scene (not in a canvas) at its object's transform, sized by the sprite's
// pixels per unit. Higher sortingOrder draws on top; flips mirror the picture, not the transform.
class SpriteRenderer final : public BehaviourOf<SpriteRenderer> {
 public:
  static constexpr std::string_view kTypeName = "SpriteRenderer";

  SpriteSlot sprite;  // "sprite": resource path
  Color color;
  int sortingOrder = 0;
  bool flipX = false;
  bool flipY = false;

  const Sprite* GetSprite() const { return sprite.Get(); }
  void SetSprite(const Sprite* value) { sprite.Set(value); }

  void Load(const PropertyBag& bag) override;
};

}  // namespace engine
