#pragma once

#include <optional>
#include <string_view>

#include "engine/core/Math.hpp"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace app {

// How the driver names objects and finds them on the screen.
class ScenePlaces {
 public:
  // An absolute path of names from a root ("Canvas/Panel/Button"), a bare name (the first object
  // of that name anywhere) or "#TAG" (the first active object with that tag). Null when none.
  static engine::GameObject* Resolve(const engine::Scene& scene, std::string_view path);
  // The object's box in screen pixels (lower-left origin) for an interface object; none otherwise
  // or when it has no size.
  static std::optional<engine::Rect> ScreenRect(const engine::GameObject& object, engine::Vec2 screen);
  // Where the centre of an object appears: its box's centre, or the camera's view of its position.
  static std::optional<engine::Vec2> ScreenPoint(const engine::GameObject& object, engine::Vec2 screen);
};

}  // namespace app
