#pragma once

#include <string>
#include <string_view>

#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Object.hpp"

namespace engine {
class GameObject;
class Toggle;
}  // namespace engine

namespace game {

// The mark on a picked toggle (the colour tiles): a child of the toggle's object that is shown
// exactly while the toggle is on, however it was switched: a tap, its group turning it off, or a
// reset that tells no one. It only shows; what the toggle means is its listeners' business.
//
// Scene: type "ToggleCheckmark" on the object carrying the Toggle. Property "mark": the name of the
// direct child to show (default "Checkmark").
class ToggleCheckmark final : public engine::BehaviourOf<ToggleCheckmark> {
 public:
  static constexpr std::string_view kTypeName = "ToggleCheckmark";

  std::string mark = "Checkmark";

  void Load(const engine::PropertyBag& bag) override;
  void Start() override;
  void Update() override;

 private:
  void Sync();

  engine::Ref<engine::Toggle> toggle_;
  engine::Ref<engine::GameObject> mark_;
};

}  // namespace game
