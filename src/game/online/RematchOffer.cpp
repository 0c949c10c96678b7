/*
 * Holds the last rematch state the server reported and translates its words into the enum.
 * GetRMRData checks the whole message against a local value and only then overwrites the shared
 * state; StateNamed does the lookup, and Ends tells a finished offer from one still open.
 */
#include "game/online/RematchOffer.hpp"

#include <array>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/ProcessState.hpp"
#include "game/net/MessageError.hpp"
#include "game/online/OnlineValue.hpp"

namespace game {

RematchOffer::State RematchOffer::state = RematchOffer::State::None;

namespace {

const bool kRegistered =
    engine::ProcessState::Register("game.RematchOffer", [] { RematchOffer::state = RematchOffer::State::None; });

// Matching is exact, including letter case. None has no word here, so a message cannot set the
// state back to None.
constexpr std::array<std::pair<std::string_view, RematchOffer::State>, 6> kNames{{
    {"waiting", RematchOffer::State::Waiting},
    {"asked", RematchOffer::State::Asked},
    {"gone", RematchOffer::State::Gone},
    {"expired", RematchOffer::State::Expired},
    {"unavailable", RematchOffer::State::Unavailable},
    {"failed", RematchOffer::State::Failed},
}};

// A server's text in a log line: enough of it to recognise.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kShown = 40;
  // A text of 40 bytes is shown whole; one of 50 is cut to its first 40 and followed by an
  // ellipsis.
  return "\"" + std::string(text.substr(0, kShown)) + (text.size() > kShown ? "…" : "") + "\"";
}

}  // namespace

std::optional<RematchOffer::State> RematchOffer::StateNamed(std::string_view name) {
  for (const auto& [text, named] : kNames)
    if (text == name) return named;
  return std::nullopt;
}

bool RematchOffer::Ends(State which) {
  // A new state that closes the offer must be added here as well as to the enum, or it will count
  // as still open.
  return which == State::Gone || which == State::Expired || which == State::Unavailable || which == State::Failed;
}

void RematchOffer::GetRMRData(const nlohmann::ordered_json* data) {
  (void)kRegistered;
  const nlohmann::ordered_json& payload = OnlineValue::Payload(data, "RMR");
  // Read as strictly as the records mapped onto types: a key the client does not know fails the
  // whole message.
  std::optional<State> read;
  for (const auto& [key, value] : payload.items()) {
    // An extra key fails the message even after a valid state: {"state":"asked","x":1} throws at
    // "x" and the stored state stays unchanged.
    if (key != "state") throw MessageError(Quoted(key) + " is not a key of \"RMR\"");
    const std::string name = OnlineValue::Text(value, "state");
    read = StateNamed(name);
    if (!read) throw MessageError("state " + Quoted(name) + " is not a rematch state");
  }
  // An empty object runs no loop pass and ends up here.
  if (!read) throw MessageError("state is missing");
  state = *read;
}

}  // namespace game
