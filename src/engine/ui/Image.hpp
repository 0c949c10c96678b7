#pragma once

#include <string_view>

#include "engine/core/Math.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Component.hpp"
#include "engine/ui/SpriteSlot.hpp"

namespace engine {

// A picture filling its RectTransform's box, tinted by color. A filled image shows only part of
// itself (fillAmount, 0 to 1), swept radially around its centre or wiped along an axis; timers and
// progress rings are made this way. With raycastTarget it catches pointer releases, so a panel with
// an image stops clicks from reaching the widgets beneath it.
class Image final : public BehaviourOf<Image> {
 public:
  static constexpr std::string_view kTypeName = "Image";

  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };

  SpriteSlot sprite;  // "sprite": resource path
  Color color;
  Type type = Type::Simple;  // "imageType": the scene format keeps "type" for the component's own name
  FillMethod fillMethod = FillMethod::Radial360;
  // Where the fill starts; for radial360 0 bottom, 1 right, 2 top, 3 left; for the axes 0 is the
  // left or bottom edge and 1 the other.
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;
  bool raycastTarget = true;

  float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);  // clamped to [0, 1]; not-a-number reads as 0

  const Sprite* GetSprite() const { return sprite.Get(); }
  void SetSprite(const Sprite* value) { sprite.Set(value); }

  void Load(const PropertyBag& bag) override;

 private:
  float fillAmount_ = 1.f;
};

}  // namespace engine
