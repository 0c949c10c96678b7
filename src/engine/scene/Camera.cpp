#include "engine/scene/Camera.hpp"

#include "engine/res/PropertyBag.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Scene.hpp"

namespace engine {

Vec2 Camera::ViewSize(Vec2 screen) const {
  if (screen.x <= 0.f || screen.y <= 0.f) return {};
  const float height = 2.f * orthographicSize;
  return {height * screen.x / screen.y, height};
}

Vec3 Camera::ScreenToWorld(Vec2 screenPoint, Vec2 screen) const {
  const Vec3 centre = OwnerTransform().Position();
  if (screen.x <= 0.f || screen.y <= 0.f) return {centre.x, centre.y, 0.f};
  const Vec2 view = ViewSize(screen);
  return {centre.x + (screenPoint.x / screen.x - 0.5f) * view.x, centre.y + (screenPoint.y / screen.y - 0.5f) * view.y,
          0.f};
}

Vec2 Camera::WorldToScreen(Vec3 world, Vec2 screen) const {
  const Vec2 view = ViewSize(screen);
  if (view.x <= 0.f || view.y <= 0.f) return {};
  const Vec3 centre = OwnerTransform().Position();
  return {((world.x - centre.x) / view.x + 0.5f) * screen.x, ((world.y - centre.y) / view.y + 0.5f) * screen.y};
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
}

}  // namespace engine
