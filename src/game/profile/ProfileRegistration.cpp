/*
 * Makes the profile code reachable by name: RegisterProfile adds the component types, then the
 * bindings. A binding finds its target only when it fires, through Player::playerInstance or a
 * search of the current scene, so registration may run before either exists, and a call without a
 * target ends in a debug line.
 */
#include "game/profile/ProfileRegistration.hpp"

#include <functional>
#include <string>

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "game/profile/DynamicScrollableGrid.hpp"
#include "game/profile/Item.hpp"
#include "game/profile/Player.hpp"
#include "game/profile/ProfileImage.hpp"

namespace game {

namespace {
// The member pointer lets one lambda serve all the Player operations. The lambda keeps its own
// copy of name because it runs long after this call has returned; the object and text passed to
// the binding are ignored.
void AddPlayerOperation(engine::BindingTable& bindings, const std::string& name, void (Player::*operation)()) {
  bindings.Add("Player." + name, [name, operation](engine::GameObject&, std::string_view) {
    if (!Player::playerInstance) {
      engine::Log::Debug("Player." + name + " dropped: no Player in the scene");
      return;
    }
    std::invoke(operation, *Player::playerInstance);
  });
}
}  // namespace

void RegisterProfile(engine::Engine& engine) {
  engine.components.Add<Player>();
  engine.components.Add<ProfileImage>();
  engine.components.Add<Item>();
  engine.components.Add<DynamicScrollableGrid>();

  auto& bindings = engine.bindings;
  AddPlayerOperation(bindings, "EnteredUserName", &Player::EnteredUserName);
  AddPlayerOperation(bindings, "CreateGuestProfile", &Player::CreateGuestProfile);
  AddPlayerOperation(bindings, "SetEnteredUserData", &Player::SetEnteredUserData);
  AddPlayerOperation(bindings, "SetUDOnLogin", &Player::SetUDOnLogin);
  AddPlayerOperation(bindings, "SetUDOnHome", &Player::SetUDOnHome);
  AddPlayerOperation(bindings, "CollectUserDetails", &Player::CollectUserDetails);
  bindings.Add("DynamicScrollableGrid.RefreshList", [](engine::GameObject&, std::string_view) {
    auto* current = engine::Engine::Current();
    auto* grid = current ? current->GetScene().FindObjectOfType<DynamicScrollableGrid>(true) : nullptr;
    if (grid) {
      grid->RefreshList();
    } else {
      engine::Log::Debug("DynamicScrollableGrid.RefreshList dropped: no avatar grid in the scene");
    }
  });
}

}  // namespace game
