#pragma once

namespace engine {
class Engine;
}

namespace game {

// Registers the presentation components (WingAnim, MoveWing, MoveButton, SRottateLook, RewardTimer,
// AudioManager, AdManager, GeneralSharing) and their scene bindings. Called by RegisterGame.
void RegisterPresent(engine::Engine& engine);

}  // namespace game
