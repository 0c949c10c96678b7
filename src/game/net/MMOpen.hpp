#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace game {

// A maintenance screen record ("MM", or "MMJSON" of "CONFIG"): the message and the seconds until
// the maintenance ends. Process-wide, kept until the next record.
struct MMOpen {
  static inline int remove_after = 0;
  static inline std::string msgtext;
};

// Reads the two keys (both required), then shows the maintenance screen with its countdown.
void MMScreenOpen(const nlohmann::ordered_json* record);

}  // namespace game
