#pragma once

#include <vector>

#include "engine/core/Math.hpp"

namespace engine {

class BoxCollider2D;
class Scene;

// Point queries against the colliders of a scene. Only enabled colliders on active objects count.
// Where colliders overlap, the one whose object was created last is taken as the one on top, which
// is how pieces placed over a board cell win the tap. Read the hit object (and its tag) through
// the collider's Owner().
class Physics2D {
 public:
  Physics2D() = delete;

  // The topmost collider containing the point, or null.
  static BoxCollider2D* OverlapPoint(const Scene& scene, Vec2 worldPoint);
  // Every collider containing the point, topmost first.
  static std::vector<BoxCollider2D*> OverlapPointAll(const Scene& scene, Vec2 worldPoint);
};

}  // namespace engine
