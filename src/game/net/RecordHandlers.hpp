#pragma once

namespace game {

// Puts the handlers of the sign-in, configuration, version and maintenance messages into the
// dispatch table: "SPR", "OMR", "UC", "VCR", "CONFIG", "MMN", "MM".
void RegisterRecords();

}  // namespace game
