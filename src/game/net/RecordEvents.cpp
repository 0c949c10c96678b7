/*
 * Keeps a process-wide list of listeners and passes each event to them in turn, throwing when none
 * takes it.
 */
#include "game/net/RecordEvents.hpp"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/ProcessState.hpp"
#include "game/net/MessageError.hpp"

namespace game {
namespace {

std::vector<RecordListener>& Listeners() {
  static std::vector<RecordListener> listeners;
  return listeners;
}

const bool kRegistered = engine::ProcessState::Register("game.RecordEvents", [] { Listeners().clear(); });

}  // namespace

void ListenToRecords(RecordListener listener) {
  (void)kRegistered;
  Listeners().push_back(std::move(listener));
}

void FollowRecord(RecordEvent event, std::string_view what, std::string_view detail) {
  // A copy: a listener may subscribe another while it runs.
  const std::vector<RecordListener> listeners = Listeners();
  bool taken = false;
  // The call stands left of the || so that every listener runs; with the operands swapped, the
  // first true would skip the later ones.
  for (const RecordListener& listener : listeners) taken = listener(event, detail) || taken;
  if (!taken) throw MessageError("no shell for " + std::string(what));
}

}  // namespace game
