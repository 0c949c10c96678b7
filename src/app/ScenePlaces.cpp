#include "ScenePlaces.hpp"

#include "engine/scene/Camera.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/scene/Scene.hpp"

namespace app {

engine::GameObject* ScenePlaces::Resolve(const engine::Scene& scene, std::string_view path) {
  if (path.empty()) return nullptr;
  if (path.front() == '#') return scene.FindWithTag(path.substr(1));
  if (path.find('/') != std::string_view::npos) return scene.FindPath(path);
  return scene.Find(path);
}

std::optional<engine::Rect> ScenePlaces::ScreenRect(const engine::GameObject& object, engine::Vec2 screen) {
  const auto* rect = object.GetComponent<engine::RectTransform>();
  if (!rect) return std::nullopt;
  const engine::Rect r = rect->ScreenRect(screen);
  if (r.width <= 0.f && r.height <= 0.f) return std::nullopt;
  return r;
}

std::optional<engine::Vec2> ScenePlaces::ScreenPoint(const engine::GameObject& object, engine::Vec2 screen) {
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

}  // namespace app
