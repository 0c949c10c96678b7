/*
 * Adds the board's component types to the engine's registry, which has to happen before a scene
 * using them is loaded.
 */
#include "game/board/BoardRegistration.hpp"

#include "engine/Engine.hpp"
#include "game/board/Cell.hpp"
#include "game/board/PlayingController.hpp"
#include "game/board/RectGrid.hpp"
#include "game/board/Timer.hpp"

namespace game {

void RegisterBoard(engine::Engine& engine) {
  engine.components.Add<Cell>();
  engine.components.Add<RectGrid>();
  engine.components.Add<PlayingController>();
  engine.components.Add<Timer>();
}

}  // namespace game
