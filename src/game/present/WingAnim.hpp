#pragma once

#include <string>
#include <string_view>

#include "engine/core/Math.hpp"
#include "engine/routine/Routine.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Object.hpp"

namespace engine {
class GameObject;
}

namespace game {

class AudioManager;

// Spawns the coin ("wing") flights: the match flight from both sides of the match panel to its
// middle (then the pot box shows "WingsBox"), and the daily-bonus flight from the middle of the
// daily-bonus screen up to the right (then "DailyBonusCanvas" hides). Each coin moves and removes
// itself (MoveWing); this component only spawns on a schedule and runs the end action.
//
// Scene: type "WingAnim" on "GameController". Properties:
//   "wingTemplate"    template resource path of one coin carrying MoveWing (default "Prefabs/Wing");
//   "matchWingParent" scene path or name of the match panel's coin layer;
//   "dbWingParent"    scene path or name of the daily-bonus screen's coin layer.
// It also looks up, when the end actions run, "MatchPanel" › "WingsBox" / "EmptyBox" and
// "DailyBonusCanvas". The audio manager is found by type at Awake.
class WingAnim final : public engine::BehaviourOf<WingAnim> {
 public:
  static constexpr std::string_view kTypeName = "WingAnim";
  static constexpr std::string_view kInitWingsName = "InitWings";
  static constexpr std::string_view kInitDBWingsName = "InitDBWings";
  static constexpr double kSpawnSeconds = 1.0;
  static constexpr double kEndWaitSeconds = 0.1;

  std::string wingTemplate = "Prefabs/Wing";
  std::string matchWingParentPath;
  std::string dbWingParentPath;
  engine::Ref<engine::GameObject> matchWingParent;
  engine::Ref<engine::GameObject> dbWingParent;
  float next_spawn_time = 0.2f;
  engine::Vec3 tPos;
  engine::Ref<AudioManager> audioManagerIns;

  void Load(const engine::PropertyBag& bag) override;
  void Awake() override;
  void Start() override;

  void WingsAnim();
  void DBWingsAnim();
  void InitWings();
  void InitDBWings();
  engine::Routine SpawnWings();
  engine::Routine SpawnDBWings();

 private:
  void SpawnCoin(engine::GameObject* parent, engine::Vec3 position, engine::Vec3 target);
};

}  // namespace game
