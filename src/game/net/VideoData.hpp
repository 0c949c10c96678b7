#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace game {

// The reward-video counters the server sends ("VDR", "SVDR", and the "video" entry of the user
// records): how many videos the user may still watch now, the coins one pays and the seconds until
// the next one is allowed, each the text form of what arrived. Empty (absent) until the first record
// carried them, which keeps the reward-video button hidden. It holds values only; the screens read it.
struct VideoData {
  static inline std::string videocnt;   // integer text
  static inline std::string vcoins;     // coins per video
  static inline std::string nextvideo;  // seconds, decimal text

  // The three values of one record, stored together.
  static void Store(std::string videocnt, std::string vcoins, std::string nextvideo);
  static bool HasCounters() { return !videocnt.empty(); }
  static void Clear();
};

// "VDR" / "SVDR": stores the counters of "video" (all three keys required, read before any is
// stored), refreshes the reward-video button, then plays the rewarded video ("VDR") or opens the
// reward panel ("SVDR"). Throws MessageError when "video" is missing, not an object or incomplete.
void SetVideoData(std::string_view en, const nlohmann::ordered_json* data);

}  // namespace game
