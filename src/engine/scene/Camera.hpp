#pragma once

#include <string_view>

#include "engine/core/Math.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/ScreenView.hpp"

namespace engine {

class Scene;

// The view onto the scene. It is orthographic: orthographicSize is half the visible height in scene
// units, and the view is centred on its object's world position. It shows through the same part of
// the screen as the canvases of its reference size (ScreenView: letterboxed on a wide screen, the
// whole of a tall one), so its aspect is that rectangle's, not the screen's, and the world lines up
// with the interface on every screen; a zero reference size uses the whole screen. Rotation and
// zoom by scale are not applied. The projection flag is kept from scene files but only orthographic
// is drawn.
class Camera final : public BehaviourOf<Camera> {
 public:
  static constexpr std::string_view kTypeName = "Camera";

  bool orthographic = true;
  float orthographicSize = 5.f;
  Color backgroundColor{0.f, 0.f, 0.f, 1.f};
  // The layout size whose view the camera shares: the canvases' reference size.
  Vec2 referenceSize{720.f, 1280.f};

  // Where on a screen of that size (in pixels) the camera draws.
  Rect ViewRect(Vec2 screen) const;
  // Visible width and height in scene units on a screen of that size.
  Vec2 ViewSize(Vec2 screen) const;
  // Screen pixels per scene unit; 0 on an empty screen.
  float PixelsPerUnit(Vec2 screen) const;
  // A screen pixel (origin lower left) to the scene plane, z 0; the camera's position on an empty
  // screen. Points outside the view rectangle map past its edges, as the scene continues there.
  Vec3 ScreenToWorld(Vec2 screenPoint, Vec2 screen) const;
  Vec2 WorldToScreen(Vec3 world, Vec2 screen) const;

  // The camera the game looks through: the first enabled one on an active object tagged
  // "MainCamera", else the first enabled one in the scene; null when there is none.
  static Camera* Main(const Scene& scene);

  void Load(const PropertyBag& bag) override;
};

}  // namespace engine
