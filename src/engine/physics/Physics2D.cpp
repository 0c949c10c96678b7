/*
 * Answers point queries by testing the scene's colliders one by one and ranking hits by their
 * owner's serial, highest first.
 */
#include "engine/physics/Physics2D.hpp"

#include <algorithm>

#include "engine/physics/BoxCollider2D.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Scene.hpp"

namespace engine {

std::vector<BoxCollider2D*> Physics2D::OverlapPointAll(const Scene& scene, Vec2 worldPoint) {
  std::vector<BoxCollider2D*> hits;
  for (BoxCollider2D* collider : scene.FindObjectsOfType<BoxCollider2D>())
    if (collider->enabled && collider->Contains(worldPoint)) hits.push_back(collider);
  // The sort is stable, so colliders on one object keep the order in which the scene returned
  // them.
  std::stable_sort(hits.begin(), hits.end(), [](const BoxCollider2D* a, const BoxCollider2D* b) {
    return a->Owner().Serial() > b->Owner().Serial();
  });
  return hits;
}

// The strict comparison keeps the first hit among equal serials, which matches the front of
// OverlapPointAll.
BoxCollider2D* Physics2D::OverlapPoint(const Scene& scene, Vec2 worldPoint) {
  BoxCollider2D* top = nullptr;
  for (BoxCollider2D* collider : scene.FindObjectsOfType<BoxCollider2D>())
    if (collider->enabled && collider->Contains(worldPoint) &&
        (!top || collider->Owner().Serial() > top->Owner().Serial()))
      top = collider;
  return top;
}

}  // namespace engine
