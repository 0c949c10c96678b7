#pragma once

namespace engine {
class Engine;
}

namespace game {

// Makes the whole game known to an engine before its scene is loaded: every component type of the
// game in engine.components and every operation the scene binds in engine.bindings. It loads
// nothing and starts nothing.
void RegisterGame(engine::Engine& engine);

}  // namespace game
