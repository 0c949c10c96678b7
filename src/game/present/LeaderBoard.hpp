#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.hpp"
#include "engine/routine/Routine.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Object.hpp"
#include "game/Inspectable.hpp"

namespace engine {
class GameObject;
class ScrollRect;
}  // namespace engine

namespace game {

// The leaderboard list: turns the rows of the server's leaderboard reply into rows of the list,
// ranked by their place in the reply (the client does not sort), and scrolls to the top. It keeps
// the entries of the last reply; the records themselves are Leaderboard's.
//
// Every entry gives exactly one name, picture and balance, so the three lists always have one item
// per row: an entry without "un" or "pp" shows an empty name or keeps the row template's picture,
// one without "coins" shows no balance.
//
// Scene: type "LeaderBoard" on "LeaderboardCanvas". Properties:
//   "LBTemplate" template resource path of a row carrying TopUser (default "Prefabs/LBRow");
//   "grid"       path below this object of the rows' container (with its GridLayout);
//   "scrollRect" path below this object of the object carrying the ScrollRect.
// Inspect shows "rows" (the number of entries).
class LeaderBoard final : public engine::BehaviourOf<LeaderBoard>, public Inspectable {
 public:
  static constexpr std::string_view kTypeName = "LeaderBoard";

  std::string LBTemplate = "Prefabs/LBRow";
  std::string gridPath;
  std::string scrollRectPath;
  engine::Ref<engine::GameObject> grid;
  engine::Ref<engine::ScrollRect> scrollRect;
  engine::Vec3 autoLocalScale{1.f, 1.f, 1.f};
  std::vector<std::string> unList;
  std::vector<std::string> ppList;
  std::vector<std::optional<int>> coinsList;  // absent: the entry had no balance

  void Load(const engine::PropertyBag& bag) override;
  void Awake() override;

  // Replaces the entries with those of `top10List` (an array of row objects) and builds the rows.
  // Throws MessageError, before anything changes, for an entry that is not an object or a balance
  // that is not a whole number.
  void SetTop10Data(const nlohmann::ordered_json& top10List);
  void GenerateLeaderboard(int Count);
  engine::Routine GenerateLBItems(int itemCount);
  void ClearLBList();

  void Inspect(InspectWriter& out) const override;
};

}  // namespace game
