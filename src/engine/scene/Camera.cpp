/*
 * Converts between screen pixels and scene units for an orthographic view, and picks the camera in
 * use. The conversions start from the rectangle ScreenView::For gives for referenceSize, and
 * ViewSize turns its aspect into scene units. Nothing is cached, so a changed field or screen size
 * takes effect on the next call.
 */
#include "engine/scene/Camera.hpp"

#include "engine/res/PropertyBag.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Scene.hpp"

namespace engine {

Rect Camera::ViewRect(Vec2 screen) const { return ScreenView::For(screen, referenceSize).rect; }

Vec2 Camera::ViewSize(Vec2 screen) const {
  const Rect view = ViewRect(screen);
  if (view.width <= 0.f || view.height <= 0.f) return {};
  const float height = 2.f * orthographicSize;
  // Width follows the rectangle's aspect: orthographicSize 5 gives height 10, and a 720 x 1280
  // rectangle then gives width 5.625.
  return {height * view.width / view.height, height};
}

float Camera::PixelsPerUnit(Vec2 screen) const {
  const Rect view = ViewRect(screen);
  if (view.height <= 0.f || orthographicSize <= 0.f) return 0.f;
  return view.height / (2.f * orthographicSize);
}

Vec3 Camera::ScreenToWorld(Vec2 screenPoint, Vec2 screen) const {
  const Vec3 centre = OwnerTransform().Position();
  const Rect view = ViewRect(screen);
  if (view.width <= 0.f || view.height <= 0.f) return {centre.x, centre.y, 0.f};
  const Vec2 size = ViewSize(screen);
  // The pixel becomes a fraction of the view rectangle, less one half so that its middle lands on
  // the camera. WorldToScreen inverts this.
  return {centre.x + ((screenPoint.x - view.x) / view.width - 0.5f) * size.x,
          centre.y + ((screenPoint.y - view.y) / view.height - 0.5f) * size.y, 0.f};
}

Vec2 Camera::WorldToScreen(Vec3 world, Vec2 screen) const {
  const Vec2 size = ViewSize(screen);
  // A zero orthographicSize also ends here, which protects the divisions below.
  if (size.x <= 0.f || size.y <= 0.f) return {};
  const Rect view = ViewRect(screen);
  const Vec3 centre = OwnerTransform().Position();
  return {view.x + ((world.x - centre.x) / size.x + 0.5f) * view.width,
          view.y + ((world.y - centre.y) / size.y + 0.5f) * view.height};
}

Camera* Camera::Main(const Scene& scene) {
  for (GameObject* tagged : scene.FindAllWithTag("MainCamera"))
    if (tagged->ActiveInHierarchy())
      for (Camera* camera : tagged->GetComponents<Camera>())
        if (camera->enabled) return camera;
  for (Camera* camera : scene.FindObjectsOfType<Camera>())
    if (camera->enabled) return camera;
  return nullptr;
}

void Camera::Load(const PropertyBag& bag) {
  bag.Read("orthographic", orthographic);
  bag.Read("orthographicSize", orthographicSize);
  bag.Read("backgroundColor", backgroundColor);
  bag.Read("referenceSize", referenceSize);
}

}  // namespace engine
