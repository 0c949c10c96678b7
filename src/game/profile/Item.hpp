#pragma once

#include <string>
#include <string_view>

#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Object.hpp"
#include "game/Inspectable.hpp"

namespace engine {
class Image;
}

namespace game {

// One avatar cell of the picker: shows avatar Id and, when tapped, makes it the user's picture in
// memory (PlayerData::ppID) and on the profile-edit panel. Saving it is the profile save's job.
// The cell of the current choice shows its mark: the direct child "Picked", when the template has
// one, is active exactly while PlayerData::ppID names this avatar.
//
// Template: type "Item" on the cell root, which also carries a Button; direct children "Id" (Text),
// "Image" (Image) and optionally "Picked". Id is assigned by DynamicScrollableGrid before the
// cell's Start.
// Inspect shows "Id".
class Item final : public engine::BehaviourOf<Item>, public Inspectable {
 public:
  static constexpr std::string_view kTypeName = "Item";

  int Id = 0;
  engine::Ref<engine::Image> currentImage;

  static constexpr std::string_view kPickedMark = "Picked";

  void Start() override;
  void Update() override;
  // PlayerData::ppID = id, shown on the profile-edit panel's "UserImage" › "Image".
  void ChangePPImg(std::string_view id);

  void Inspect(InspectWriter& out) const override;

 private:
  engine::Ref<engine::GameObject> picked_;
  std::string idText_;  // Id as PlayerData::ppID spells it
};

}  // namespace game
