#pragma once

#include <string_view>

#include "engine/core/Math.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Component.hpp"

namespace engine {

class Scene;

// The view onto the scene (not the interface canvases, which map to the screen on their own). It
// is orthographic: orthographicSize is half the visible height in scene units, the width follows
// the screen's aspect, and the view is centred on its object's world position. Rotation and zoom by
// scale are not applied. The projection flag is kept from scene files but only orthographic is drawn.
class Camera final : public BehaviourOf<Camera> {
 public:
  static constexpr std::string_view kTypeName = "Camera";

  bool orthographic = true;
  float orthographicSize = 5.f;
  Color backgroundColor{0.f, 0.f, 0.f, 1.f};

  // Visible width and height in scene units on a screen of that size (in pixels).
  Vec2 ViewSize(Vec2 screen) const;
  // A screen pixel (origin lower left) to the scene plane, z 0; the camera's position on an empty screen.
  Vec3 ScreenToWorld(Vec2 screenPoint, Vec2 screen) const;
  Vec2 WorldToScreen(Vec3 world, Vec2 screen) const;

  // The camera the game looks through: the first enabled one on an active object tagged
  // "MainCamera", else the first enabled one in the scene; null when there is none.
  static Camera* Main(const Scene& scene);

  void Load(const PropertyBag& bag) override;
};

}  // namespace engine
