/*
 * Reads a sprite's path, tint, sorting order and flips from saved properties over the current
 * values.
 */
#include "engine/ui/SpriteRenderer.hpp"

#include "engine/res/PropertyBag.hpp"

namespace engine {

void SpriteRenderer::Load(const PropertyBag& bag) {
  if (auto path = bag.String("sprite")) sprite.SetPath(*path);
  bag.Read("color", color);
  bag.Read("sortingOrder", sortingOrder);
  bag.Read("flipX", flipX);
  bag.Read("flipY", flipY);
}

}  // namespace engine
