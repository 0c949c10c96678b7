/*
 * Translates between the names, objects and pixels a driver works with. Resolve turns a path into
 * an object and PathOf builds a path from one; ScreenPoint gives the centre of an object on the
 * screen, and TapReceiver tells which object a tap at a point would reach. Nothing is remembered
 * between calls, so each answer reflects the scene at that moment.
 */
#include "ScenePlaces.hpp"

#include "engine/physics/BoxCollider2D.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/scene/Camera.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/ui/EventSystem.hpp"

namespace app {

engine::GameObject* ScenePlaces::Resolve(const engine::Scene& scene, std::string_view path) {
  if (path.empty()) return nullptr;
  // The tag mark is tested before the slash, so "#a/b" is looked up as the tag "a/b".
  if (path.front() == '#') return scene.FindWithTag(path.substr(1));
  if (path.find('/') != std::string_view::npos) return scene.FindPath(path);
  return scene.Find(path);
}

std::optional<engine::Rect> ScenePlaces::ScreenRect(const engine::GameObject& object, engine::Vec2 screen) {
  const auto* rect = object.GetComponent<engine::RectTransform>();
  if (!rect) return std::nullopt;
  const engine::Rect r = rect->ScreenRect(screen);
  // Both sides must be zero or less to count as no size: a 200 by 0 box is still returned.
  if (r.width <= 0.f && r.height <= 0.f) return std::nullopt;
  return r;
}

std::optional<engine::Vec2> ScenePlaces::ScreenPoint(const engine::GameObject& object, engine::Vec2 screen) {
  // An interface object without a size gets no point; it does not fall through to the camera.
  if (object.GetComponent<engine::RectTransform>()) {
    const auto r = ScreenRect(object, screen);
    if (!r) return std::nullopt;
    return engine::Vec2{r->x + r->width / 2.f, r->y + r->height / 2.f};
  }
  const engine::Scene* scene = object.GetScene();
  if (!scene) return std::nullopt;
  const engine::Camera* camera = engine::Camera::Main(*scene);
  if (!camera) return std::nullopt;
  return camera->WorldToScreen(object.transform.Position(), screen);
}

engine::GameObject* ScenePlaces::TapReceiver(const engine::Scene& scene, engine::Vec2 point, engine::Vec2 screen) {
  if (engine::GameObject* panel = engine::PointerTarget(scene, point, screen)) return panel;
  const engine::Camera* camera = engine::Camera::Main(scene);
  if (!camera) return nullptr;
  const engine::Vec3 world = camera->ScreenToWorld(point, screen);
  engine::BoxCollider2D* hit = engine::Physics2D::OverlapPoint(scene, {world.x, world.y});
  return hit ? &hit->Owner() : nullptr;
}

std::string ScenePlaces::PathOf(const engine::GameObject& object) {
  std::string path = object.Name();
  // Each parent's name goes in front: "Button", "Panel/Button", then "Canvas/Panel/Button".
  for (const engine::GameObject* o = object.Parent(); o; o = o->Parent()) path = o->Name() + "/" + path;
  return path;
}

}  // namespace app
