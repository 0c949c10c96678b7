/*
 * Takes two flags out of a server message into process-wide state and announces the update prompt
 * unless both are false.
 */
#include "game/net/VersionCheck.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/ProcessState.hpp"
#include "game/net/RecordEvents.hpp"
#include "game/net/ValueText.hpp"

namespace game {
namespace {

const bool kRegistered = engine::ProcessState::Register("game.VersionCheck", [] {
  VersionCheck::upv = false;
  VersionCheck::fu = false;
});

}  // namespace

void GetVersionData(const nlohmann::ordered_json* data) {
  VersionCheck::upv = ReadStrictBool(data, "UPV");
  VersionCheck::fu = ReadStrictBool(data, "FU");
  // With both flags false the new values are kept, but no event is raised.
  if (!VersionCheck::fu && !VersionCheck::upv) return;
  FollowRecord(RecordEvent::UpdatePrompt, "the update prompt");
}

}  // namespace game
