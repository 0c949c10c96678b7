#pragma once

namespace engine {
class Engine;
}

namespace game {

// Registers the profile components (Player, ProfileImage, Item, DynamicScrollableGrid) and their
// scene bindings ("Player.*", "DynamicScrollableGrid.RefreshList"). Called by RegisterGame.
void RegisterProfile(engine::Engine& engine);

}  // namespace game
