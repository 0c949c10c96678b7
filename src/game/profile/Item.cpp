/*
 * Ties one avatar cell to the shared string PlayerData::ppID. Start fills the cell from Id and
 * hooks its button; a tap goes to ChangePPImg, which writes ppID, and Update compares ppID with
 * the cell's own id text to switch the mark. Cells do not notify each other: the old choice loses
 * its mark when its own Update sees the new value.
 */
#include "game/profile/Item.hpp"

#include <string>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/res/Resources.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/profile/PlayerData.hpp"
#include "game/profile/ProfileImage.hpp"
#include "game/profile/ProfileWidgets.hpp"

namespace game {

namespace {
// Looks one level down only; the first match wins, and null means there is none.
engine::GameObject* DirectChild(const engine::GameObject& parent, std::string_view name) {
  for (auto& child : parent.Children())
    if (child->Name() == name) return child.get();
  return nullptr;
}
}  // namespace

void Item::Start() {
  const std::string id = std::to_string(Id);
  auto* idObject = DirectChild(Owner(), "Id");
  if (auto* label = idObject ? idObject->GetComponent<engine::Text>() : nullptr) label->text = id;

  // Update reads idText_ and picked_, so both are set before this first call, which puts the mark
  // right at once.
  idText_ = id;
  picked_ = DirectChild(Owner(), kPickedMark);
  Update();

  auto* imageObject = DirectChild(Owner(), "Image");
  currentImage = imageObject ? imageObject->GetComponent<engine::Image>() : nullptr;
  if (currentImage) {
    if (auto* engine = engine::Engine::Current())
      currentImage->SetSprite(engine->GetResources().LoadSprite(std::string(ProfileImage::kAvatarFolder) + id));
  } else {
    engine::Log::Debug("avatar cell " + id + " has no child \"Image\"; it shows no avatar");
  }

  if (auto* button = Owner().GetComponent<engine::Button>()) {
    // The callback tests its Ref first, so a tap after the cell is gone does nothing.
    engine::Ref<Item> self = this;
    button->onClick.push_back([self, id] {
      if (self) self->ChangePPImg(id);
    });
  } else {
    engine::Log::Debug("avatar cell " + id + " has no Button; it cannot be picked");
  }
}

// Followed every frame: the choice changes by a tap here, by the profile's reload or by a sign-in.
void Item::Update() {
  if (!picked_) return;
  const bool chosen = PlayerData::ppID == idText_;
  if (picked_->ActiveSelf() != chosen) picked_->SetActive(chosen);
}

void Item::ChangePPImg(std::string_view id) {
  PlayerData::ppID = std::string(id);
  if (auto* picture = ProfileWidgets::Picture(ProfileWidgets::kProfileEditPanel)) picture->SetProfileImage(id);
}

void Item::Inspect(InspectWriter& out) const { out.Field("Id", Id); }

}  // namespace game
