#include "engine/ui/Text.hpp"

#include "engine/ui/ReadChoice.hpp"

namespace engine {

void Text::Load(const PropertyBag& bag) {
  bag.Read("text", text);
  bag.Read("fontSize", fontSize);
  bag.Read("color", color);
  bag.Read("bold", bold);
  ReadChoice(bag, "alignment",
             {{"left", TextAlignment::Left}, {"center", TextAlignment::Center}, {"right", TextAlignment::Right}},
             alignment);
}

}  // namespace engine
