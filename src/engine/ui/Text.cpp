/*
 * Fills a label from scene properties and works out how far its text may shrink.
 */
#include "engine/ui/Text.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/ReadChoice.hpp"

namespace engine {

void Text::Load(const PropertyBag& bag) {
  bag.Read("text", text);
  bag.Read("fontSize", fontSize);
  bag.Read("color", color);
  bag.Read("bold", bold);
  bag.Read("fit", fit);
  bag.Read("minFontSize", minFontSize);
  ReadChoice(bag, "alignment",
             {{"left", TextAlignment::Left}, {"center", TextAlignment::Center}, {"right", TextAlignment::Right}},
             alignment);
}

int Text::FitFloor() const {
  const int floor = minFontSize > 0 ? minFontSize : static_cast<int>(std::ceil(static_cast<float>(fontSize) * kFitFloorShare));
  // With fontSize 14 and minFontSize 0, 8.4 rounds up to 9. The inner max keeps the bounds ordered
  // when fontSize is zero or negative.
  return std::clamp(floor, 1, std::max(fontSize, 1));
}

}  // namespace engine
