#pragma once

namespace engine {
class Engine;
}

namespace game {

// Registers the board's component types (Cell, RectGrid, PlayingController, Timer) with the
// engine. The board binds no scene operations: its taps are read in PlayingController::Update.
void RegisterBoard(engine::Engine& engine);

}  // namespace game
