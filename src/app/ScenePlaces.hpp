#pragma once

#include <optional>
#include <string>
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
  // What a tap at the screen point would reach, asked of the game's own dispatch order: the
  // interface object the release lands on, else the topmost collider's object in the main camera's
  // world beneath. Null when nothing takes it.
  static engine::GameObject* TapReceiver(const engine::Scene& scene, engine::Vec2 point, engine::Vec2 screen);
  // The object's absolute path of names, "Canvas/Panel/Button", as Resolve reads it.
  static std::string PathOf(const engine::GameObject& object);
};

}  // namespace app
