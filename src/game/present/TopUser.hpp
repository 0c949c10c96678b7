#pragma once

#include <string_view>

#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Object.hpp"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

// One row of the leaderboard list: finds the row's rank, name and coin texts and its picture, so
// the list can fill them. It holds no data of its own.
//
// Scene: type "TopUser" on the row template ("Prefabs/LBRow"), whose children are "rank",
// "UserName", "UserCoins" and "UserIcon" › "Image" (the picture, carrying a ProfileImage).
class TopUser final : public engine::BehaviourOf<TopUser> {
 public:
  static constexpr std::string_view kTypeName = "TopUser";

  engine::Ref<engine::Text> rank;
  engine::Ref<engine::Text> un;
  engine::Ref<engine::Text> Coins;
  engine::Ref<engine::GameObject> UserIcon;

  void InitComponent();
};

}  // namespace game
