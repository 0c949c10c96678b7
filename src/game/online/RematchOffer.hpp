#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace game {

// The rematch offer after an online match between two people, as the server last told of it
// ("RMR" {"state": …}): the local player asked and waits, the opponent asked, or the offer ended
// (the opponent went, the 15 s passed, there was none to ask for, or the new match's escrow
// failed). Process-wide, overwritten by each "RMR"; None until the first one.
//
// Reading only: the button on the result panel that asks ("RM") and shows the state is the
// shell's (GameController::ShowRematchOffer, on RecordEvent::RematchState).
struct RematchOffer {
  enum class State { None, Waiting, Asked, Gone, Expired, Unavailable, Failed };

  static State state;

  // The state a server's word names ("waiting", "asked", "gone", "expired", "unavailable",
  // "failed"); none for any other text.
  static std::optional<State> StateNamed(std::string_view name);
  // True for the states that end the offer.
  static bool Ends(State which);

  // "RMR": exactly one key, "state", one of the names above; anything else (another key, a value
  // that is no such name) throws MessageError and keeps the state before.
  static void GetRMRData(const nlohmann::ordered_json* data);
};

}  // namespace game
