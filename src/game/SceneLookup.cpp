/*
 * Binds a field to an object by path, searching deeper only when the caller allows it, and logs a
 * failure.
 */
#include "game/SceneLookup.hpp"

#include "engine/core/Log.hpp"
#include "engine/scene/GameObject.hpp"

namespace game {

engine::GameObject* FindBelow(engine::GameObject* parent, std::string_view path, std::string_view who,
                              std::string_view field, Depth depth) {
  // A null parent is accepted, so the result of one failed lookup can serve as the parent of the
  // next.
  if (!parent) {
    engine::Log::Debug(std::string(who) + ": " + std::string(field) + " not bound: its parent is missing");
    return nullptr;
  }
  engine::GameObject* found = parent->Find(path);
  if (!found && depth == Depth::AnyLevel) found = parent->FindInDescendants(path);
  if (!found)
    engine::Log::Debug(std::string(who) + ": " + std::string(field) + " not bound: no \"" + std::string(path) +
                       "\" below \"" + parent->Name() + "\"");
  return found;
}

}  // namespace game
