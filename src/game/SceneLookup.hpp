#pragma once

#include <string>
#include <string_view>

#include "engine/scene/Object.hpp"
#include "engine/ui/Text.hpp"

namespace engine {
class GameObject;
}

namespace game {

// How far below its parent a scene reference may lie.
enum class Depth {
  Path,      // the exact path from the parent ("SafeArea/SaveButton")
  AnyLevel,  // a direct child of that name, else the first descendant of that name
};

// Finds the object a field of `who` ("shell", "PlayingController") is bound to. A missing one is
// logged at debug level naming the field and the parent, and gives null: the game goes on
// without it, as every scene lookup of the game does.
engine::GameObject* FindBelow(engine::GameObject* parent, std::string_view path, std::string_view who,
                              std::string_view field, Depth depth);

// Sets a label's text when the label is there.
inline void SetText(const engine::Ref<engine::Text>& text, std::string_view value) {
  if (auto* t = text.Get()) t->text = std::string(value);
}

}  // namespace game
