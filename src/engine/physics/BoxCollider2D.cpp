/*
 * Computes a box's world bounds by transforming its four local corners and taking their extremes.
 * A 2 by 1 box turned a quarter gives bounds 1 wide and 2 high.
 */
#include "engine/physics/BoxCollider2D.hpp"

#include <algorithm>

#include "engine/res/PropertyBag.hpp"
#include "engine/scene/Transform.hpp"

namespace engine {

Rect BoxCollider2D::WorldBounds() const {
  const Vec2 half = size * 0.5f;
  const Vec2 corners[] = {offset - half, {offset.x + half.x, offset.y - half.y}, offset + half,
                          {offset.x - half.x, offset.y + half.y}};
  const Transform& transform = OwnerTransform();
  Vec2 low{0.f, 0.f};
  Vec2 high{0.f, 0.f};
  for (std::size_t i = 0; i < 4; ++i) {
    const Vec3 p = transform.TransformPoint({corners[i].x, corners[i].y, 0.f});
    // The first corner seeds both extremes; starting from zero would stretch the bounds to the
    // world origin.
    low = i == 0 ? Vec2{p.x, p.y} : Vec2{std::min(low.x, p.x), std::min(low.y, p.y)};
    high = i == 0 ? Vec2{p.x, p.y} : Vec2{std::max(high.x, p.x), std::max(high.y, p.y)};
  }
  return {low.x, low.y, high.x - low.x, high.y - low.y};
}

void BoxCollider2D::Load(const PropertyBag& bag) {
  bag.Read("size", size);
  bag.Read("offset", offset);
  bag.Read("isTrigger", isTrigger);
}

}  // namespace engine
