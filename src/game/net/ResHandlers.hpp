#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace game {

// The table the inbound dispatcher (NetworkManager::Onres) looks server messages up in, by their
// exact "en". Process-wide: each subsystem's Register function fills its entries, and a process
// reset empties it. `data` is the message's "data" when that is a JSON object, else null.
// A handler abandons its message by throwing MessageError.
using ResHandler = std::function<void(std::string_view en, const nlohmann::ordered_json* data)>;

// Adds or replaces the handler of one event name.
void SetResHandler(std::string en, ResHandler handler);
// The handler for `en`, or null when the event is not in the table.
const ResHandler* FindResHandler(std::string_view en);
void ClearResHandlers();

// Runs the handler of `en` with `data`. Unknown events are ignored; a MessageError or a JSON error
// from the handler is caught and written as one debug line naming the event and the reason; any
// other exception is caught the same way, so one bad message never stops the later ones.
// Returns true when a handler ran to its end.
bool DispatchRes(std::string_view en, const nlohmann::ordered_json* data);

}  // namespace game
