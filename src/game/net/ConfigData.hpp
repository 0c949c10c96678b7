#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace game {

// The server's configuration record ("CONFIG"), answered to every version announcement. It may put
// the game into maintenance, announce one, and names the step the client asked for. Process-wide,
// kept until the next record.
struct ConfigData {
  static inline std::string downloadurl;  // "URL"; stored only
  static inline int collectCoins = 0;     // "COLLECT_COINS"; stored only
  static inline bool MM = false;          // in maintenance now
  static inline bool MMN = false;         // a maintenance is announced
  static inline std::string ne;           // the next-event tag the announcement carried
};

// Reads the five keys (throws MessageError when one is missing or null), then: the maintenance
// screen from "MMJSON" when MM, else the next step named by `ne`; then the notice from "MMJSON"
// when MMN.
void SetConfigData(const nlohmann::ordered_json* data);

}  // namespace game
