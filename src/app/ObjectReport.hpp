#pragma once

#include <string>

namespace engine {
class GameObject;
class Scene;
class PrefStore;
}  // namespace engine

namespace app {

// The driver's view of the game's state, as JSON object text: what a player or a test may read
// of an object (name, flags, text, sprite, alpha, fill, rotation, children, and the fields of the
// components that show them), the object tree, and the preference store.
struct ObjectReport {
  static std::string Describe(const engine::GameObject& object);
  // {"tree":[...]} below object, or of every root when object is null.
  static std::string Tree(const engine::Scene& scene, const engine::GameObject* object);
  // {"prefs":{...}}
  static std::string Prefs(const engine::PrefStore& prefs);
};

}  // namespace app
