#pragma once

namespace engine {
class Engine;
}

namespace game {

// Registers the online match's server messages ("PD", "GST", "GSTO", "MOUR", "TST", "TSTO", "RST")
// and the lobby's replies ("BTCR", "WRR", "OUC") with the dispatcher, and the seat-picture tap
// "PlayingController.GetUserData". It also ends "OMR" with the lobby's colour panel, after the
// handler the account records registered for it, so it runs after them.
void RegisterOnline(engine::Engine& engine);

}  // namespace game
