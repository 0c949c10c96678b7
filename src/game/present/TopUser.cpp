/*
 * Looks up the parts of a leaderboard row and stores references to them for whoever fills the row.
 * InitComponent has to run before those references are used, and a part that is not found is
 * logged and left null.
 */
#include "game/present/TopUser.hpp"

#include <string>

#include "engine/core/Log.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/Text.hpp"

namespace game {

namespace {
engine::Text* TextAt(engine::GameObject& row, std::string_view name) {
  engine::GameObject* object = row.Find(name);
  // A missing child and a child without a Text end the same way, in one log line and null.
  auto* text = object ? object->GetComponent<engine::Text>() : nullptr;
  if (!text) engine::Log::Debug("leaderboard row: no text \"" + std::string(name) + "\"");
  return text;
}
}  // namespace

void TopUser::InitComponent() {
  rank = TextAt(Owner(), "rank");
  un = TextAt(Owner(), "UserName");
  Coins = TextAt(Owner(), "UserCoins");
  UserIcon = Owner().Find("UserIcon/Image");
  if (!UserIcon) engine::Log::Debug("leaderboard row: no picture \"UserIcon/Image\"");
}

}  // namespace game
