#pragma once

// The pieces the network manager's two source files share: its private state and one reachability
// check. Nothing outside NetworkManager*.cpp includes this.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/routine/Pending.hpp"
#include "engine/routine/Routine.hpp"
#include "engine/scene/Behaviour.hpp"
#include "game/net/NetworkManager.hpp"
#include "platform/http/HttpClient.hpp"
#include "platform/net/NetLoop.hpp"

namespace sio {
class Manager;
}

namespace game {

// One reachability check: an HTTP GET of finalURL with a deadline in game time (so the simulated
// clock of a test decides when it times out). The HTTP client's own deadline is a backstop a little
// later. The check paces the headless clock while it is in flight.
struct ReachCheck {
  engine::Pending<http::Response> result;
  http::Request request;
  std::optional<platform::NetLoop::Busy> busy;
  engine::Clock::Micros due = 0;

  static std::shared_ptr<ReachCheck> Start(double seconds);
  bool Done() const;
  // The answer, or a time-out once the deadline has passed without one.
  http::Response Take();
  ~ReachCheck() { request.Cancel(); }
};

struct NetworkManager::State {
  std::unique_ptr<sio::Manager> manager;
  engine::RoutineRef watch;
  std::uint64_t watchGeneration = 0;
  // Asks every few seconds while the connection-lost panel shows, until the server answers.
  engine::RoutineRef serverBack;
  // Pacing of a sent request until the next server message, or until answerDue.
  std::optional<platform::NetLoop::Busy> awaitingAnswer;
  engine::Clock::Micros answerDue = 0;
  // A social user's step to take after the server's "CONFIG" (which takes only a guest's).
  std::string socialStep;
  // The reaction to a lost connection is running: what it sets off does not start it again.
  bool losing = false;
  // A connection was usable in this run: a request that finds none since has lost it.
  bool everUsable = false;
  // A request could not go out; the next frame's Update reacts.
  bool unsentLoss = false;
};

// The reason the Socket.IO client gives when this side closed the connection itself.
inline constexpr std::string_view kOwnDisconnect = "io client disconnect";

}  // namespace game
