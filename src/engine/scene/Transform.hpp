#pragma once

#include "engine/core/Math.hpp"

namespace engine {

class GameObject;

// Where an object sits relative to its parent: position, rotation about the viewing axis in degrees
// (counter-clockwise positive) and scale. World values are derived through the parent chain.
// Every game object has exactly one, as a member.
struct Transform {
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform& other) {
    localPosition = other.localPosition;
    localRotation = other.localRotation;
    localScale = other.localScale;
    return *this;
  }

  Vec3 localPosition;
  float localRotation = 0.f;
  Vec3 localScale{1.f, 1.f, 1.f};

  Vec3 Position() const;                  // world position
  void SetPosition(Vec3 world);           // keeps the parent, adjusts the local position
  float Rotation() const;                 // world rotation in degrees
  Vec3 LossyScale() const;                // world scale (product of the chain)
  Vec3 TransformPoint(Vec3 local) const;  // local point of this object to world
  Vec3 InverseTransformPoint(Vec3 world) const;

 private:
  GameObject* owner_;
};

}  // namespace engine
