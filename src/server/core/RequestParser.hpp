#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace server {

// Why a "req" was not taken. Each is counted on the metrics page; none but the rate limit affects
// the socket, and the request's own refusal answer (RequestTable.hpp) goes back to it.
enum class Refusal {
  NotText,         // the event's arguments are not exactly one string
  Oversize,        // the text is longer than the request limit
  NotJson,         // the text does not parse, or is not an object
  NoEvent,         // "en" is missing or not a string
  UnknownEvent,    // "en" is not one of the requests the server serves
  BadData,         // "data" has the wrong shape for the event, or a value in it is unusable
  NotSignedIn,     // the event needs a signed-in socket
  RateLimited,     // the socket sent too much too fast (it is dropped)
  Busy,            // the same request is still being answered for this socket
  Maintenance,     // the lobby is closed for a maintenance window
  ShortOfCoins,    // the balance does not cover the bet
  AlreadyClaimed,  // today's daily bonus was collected before
  Dropped,         // a packet the socket layer dropped unread (it counts against the rate limit)
  NewAccountLimit, // a sign-in that would make an account past the client address's allowance
  OverBudget,      // a store read past the user's or the address's read budget (answered as an outage)
};
std::string_view RefusalName(Refusal refusal);

// A request the dispatcher can act on: a known event with "data" of the shape that event takes.
// The payload's own values (a bet's text, a cell index) are checked by the handler.
struct ParsedRequest {
  std::string event;
  nlohmann::ordered_json data;  // an object for the events that carry one; null otherwise
};

struct RequestRejected {
  Refusal refusal;
  std::string event;  // the "en" when one was read, else empty
};

using ParseOutcome = std::variant<ParsedRequest, RequestRejected>;

// Whether the server serves this request (RequestTable.hpp lists them).
bool IsKnownRequestEvent(std::string_view event);

// Reads the arguments of one "req" event defensively: one JSON text, an object with a string "en"
// naming a known request, and "data" an object for the requests that carry one (RequestTable.cpp
// says which). The others carry arrays that say nothing; any "data" is accepted for them and
// dropped. Never throws.
ParseOutcome ParseRequest(const std::vector<nlohmann::ordered_json>& args, std::size_t maxText);

}  // namespace server
