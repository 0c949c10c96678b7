/*
 * Reads an image's saved settings over its current values, and keeps the fill amount in range
 * whether it comes from a scene file or from code.
 */
#include "engine/ui/Image.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/ReadChoice.hpp"

namespace engine {

// NaN is tested first because clamp would let it through.
void Image::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.f : std::clamp(amount, 0.f, 1.f); }

void Image::Load(const PropertyBag& bag) {
  if (auto path = bag.String("sprite")) sprite.SetPath(*path);
  bag.Read("color", color);
  ReadChoice(bag, "imageType", {{"simple", Type::Simple}, {"filled", Type::Filled}}, type);
  ReadChoice(bag, "fillMethod",
             {{"horizontal", FillMethod::Horizontal},
              {"vertical", FillMethod::Vertical},
              {"radial360", FillMethod::Radial360}},
             fillMethod);
  bag.Read("fillOrigin", fillOrigin);
  bag.Read("fillClockwise", fillClockwise);
  // Goes through a local so that a loaded amount passes the same clamp as one set in code.
  float amount = fillAmount_;
  bag.Read("fillAmount", amount);
  SetFillAmount(amount);
  bag.Read("preserveAspect", preserveAspect);
  bag.Read("raycastTarget", raycastTarget);
}

}  // namespace engine
