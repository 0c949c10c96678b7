#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace game {

// A maintenance notice ("MMN", or "MMJSON" of "CONFIG"): the message and the seconds until the
// maintenance starts. Process-wide, kept until the next notice.
struct MMNStart {
  static inline int start_after = 0;
  static inline int remove_after = 0;  // stored only
  static inline std::string msgtext;
};

// Reads the three keys (all required), then shows the notice with its countdown.
void MMStartafter(const nlohmann::ordered_json* record);

}  // namespace game
