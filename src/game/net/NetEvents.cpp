/*
 * Keeps a process-wide list of listeners, built on first use, and calls them in subscription
 * order; because publishing walks a copy, a listener added while an event is being delivered first
 * hears the next one published.
 */
#include "game/net/NetEvents.hpp"

#include <utility>
#include <vector>

#include "engine/core/ProcessState.hpp"

namespace game {
namespace {

std::vector<NetListener>& Listeners() {
  static std::vector<NetListener> listeners;
  return listeners;
}

const bool kRegistered = engine::ProcessState::Register("game.NetEvents", [] { Listeners().clear(); });

}  // namespace

void ListenToNet(NetListener listener) {
  (void)kRegistered;
  Listeners().push_back(std::move(listener));
}

void PublishNet(NetEvent event, std::string_view detail) {
  // A copy: a listener may subscribe another while it runs.
  const std::vector<NetListener> listeners = Listeners();
  for (const NetListener& listener : listeners) listener(event, detail);
}

}  // namespace game
