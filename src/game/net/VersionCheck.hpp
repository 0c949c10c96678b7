#pragma once

#include <nlohmann/json_fwd.hpp>

namespace game {

// The server's version verdict ("VCR"): whether a newer version exists and whether the update is
// forced. Process-wide, kept until the next verdict.
struct VersionCheck {
  static inline bool upv = false;  // a newer version is available
  static inline bool fu = false;   // the update is forced
};

// Reads "UPV" then "FU" (each must read "True" or "False"; throws MessageError otherwise) and opens
// the update prompt when either is true.
void GetVersionData(const nlohmann::ordered_json* data);

}  // namespace game
