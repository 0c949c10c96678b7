/*
 * Runs the registration steps of the game's parts in one fixed order; most receive the engine to
 * register with, while the record handlers and the services are set up without it.
 */
#include "game/GameRegistration.hpp"

#include "engine/Engine.hpp"
#include "game/board/BoardRegistration.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/net/RecordHandlers.hpp"
#include "game/net/ServiceRegistration.hpp"
#include "game/online/OnlineRegistration.hpp"
#include "game/present/PresentRegistration.hpp"
#include "game/profile/ProfileRegistration.hpp"
#include "game/shell/GameController.hpp"

namespace game {

void RegisterGame(engine::Engine& engine) {
  RegisterBoard(engine);
  RegisterProfile(engine);
  RegisterPresent(engine);
  RegisterShell(engine);
  RegisterNet(engine);
  RegisterRecords();
  RegisterServices();
  RegisterOnline(engine);
}

}  // namespace game
