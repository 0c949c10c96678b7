#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/routine/Routine.hpp"
#include "engine/scene/Behaviour.hpp"
#include "engine/scene/Object.hpp"

namespace engine {
class GameObject;
class ScrollRect;
}

namespace game {

// The avatar picker of the profile-edit panel: rebuilds its 30 avatar cells from a template, in
// order 1..30, and scrolls to the top. It does not mark the current choice.
//
// Scene: type "DynamicScrollableGrid" on "LoginCanvas". Properties:
//   "item"       template resource path of the cell (default "Prefabs/AvatarItem");
//   "grid"       path below this object of the container with the GridLayout;
//   "scrollRect" path below this object of the object carrying the ScrollRect.
// Bindings: "DynamicScrollableGrid.RefreshList". The shell starts GenerateItems each time the
// profile-edit panel opens (StartCoroutine(GenerateItems()) or RefreshList()).
class DynamicScrollableGrid final : public engine::BehaviourOf<DynamicScrollableGrid> {
 public:
  static constexpr std::string_view kTypeName = "DynamicScrollableGrid";
  static constexpr int kAvatarCount = 30;

  std::string item = "Prefabs/AvatarItem";
  std::string gridPath;
  std::string scrollRectPath;
  std::vector<engine::Ref<engine::GameObject>> items;
  engine::Ref<engine::GameObject> grid;
  engine::Ref<engine::ScrollRect> scrollRect;
  engine::Vec3 autoLocalScale{1.f, 1.f, 1.f};

  void Load(const engine::PropertyBag& bag) override;
  void Awake() override;
  void Start() override;

  engine::Routine GenerateItems();
  void RefreshList();
};

}  // namespace game
