/*
 * Converts points, rotations and scales between an object's own space and the world by recursing
 * through its parents. Nothing is cached, so a changed parent shows in the next call, at a cost
 * that grows with depth.
 */
#include "engine/scene/Transform.hpp"

#include <numbers>

#include "engine/scene/GameObject.hpp"

namespace engine {
namespace {

Vec3 Rotate(Vec3 p, float degrees) {
  if (degrees == 0.f) return p;
  const double rad = degrees * std::numbers::pi / 180.0;
  const float c = static_cast<float>(std::cos(rad));
  const float s = static_cast<float>(std::sin(rad));
  return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}

// An axis scaled to zero has no inverse; giving 0 keeps infinities and NaN out of positions.
float SafeDivide(float a, float b) { return b == 0.f ? 0.f : a / b; }

}  // namespace

Vec3 Transform::TransformPoint(Vec3 local) const {
  // Scale, then rotate, then move: local (1, 0) with scale 2, rotation 90 and position (5, 0)
  // becomes (2, 0), (0, 2), then (5, 2).
  const Vec3 scaled{local.x * localScale.x, local.y * localScale.y, local.z * localScale.z};
  const Vec3 inParent = localPosition + Rotate(scaled, localRotation);
  const GameObject* parent = owner_->Parent();
  return parent ? parent->transform.TransformPoint(inParent) : inParent;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  const GameObject* parent = owner_->Parent();
  // Undoes TransformPoint in reverse, so the outermost parent is peeled off first and this
  // object's scale last.
  const Vec3 inParent = parent ? parent->transform.InverseTransformPoint(world) : world;
  const Vec3 unrotated = Rotate(inParent - localPosition, -localRotation);
  return {SafeDivide(unrotated.x, localScale.x), SafeDivide(unrotated.y, localScale.y),
          SafeDivide(unrotated.z, localScale.z)};
}

Vec3 Transform::Position() const {
  const GameObject* parent = owner_->Parent();
  return parent ? parent->transform.TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vec3 world) {
  const GameObject* parent = owner_->Parent();
  localPosition = parent ? parent->transform.InverseTransformPoint(world) : world;
}

float Transform::Rotation() const {
  const GameObject* parent = owner_->Parent();
  // The sum is not wrapped: 270 under a parent at 180 reads 450.
  return localRotation + (parent ? parent->transform.Rotation() : 0.f);
}

Vec3 Transform::LossyScale() const {
  const GameObject* parent = owner_->Parent();
  if (!parent) return localScale;
  const Vec3 p = parent->transform.LossyScale();
  return {p.x * localScale.x, p.y * localScale.y, p.z * localScale.z};
}

}  // namespace engine
