#pragma once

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
//
// Template: type "Item" on the cell root, which also carries a Button; direct children "Id" (Text)
// and "Image" (Image). Id is assigned by DynamicScrollableGrid before the cell's Start.
// Inspect shows "Id".
class Item final : public engine::BehaviourOf<Item>, public Inspectable {
 public:
  static constexpr std::string_view kTypeName = "Item";

  int Id = 0;
  engine::Ref<engine::Image> currentImage;

  void Start() override;
  // PlayerData::ppID = id, shown on the profile-edit panel's "UserImage" › "Image".
  void ChangePPImg(std::string_view id);

  void Inspect(InspectWriter& out) const override;
};

}  // namespace game
