/*
 * Copies a maintenance record into process-wide fields, then signals the maintenance event.
 */
#include "game/net/MMOpen.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/ProcessState.hpp"
#include "game/net/RecordEvents.hpp"
#include "game/net/ValueText.hpp"

namespace game {
namespace {

// The registered reset restores both initial values.
const bool kRegistered = engine::ProcessState::Register("game.MMOpen", [] {
  MMOpen::remove_after = 0;
  MMOpen::msgtext.clear();
});

}  // namespace

void MMScreenOpen(const nlohmann::ordered_json* record) {
  MMOpen::remove_after = ReadTolerantInt(record, "remove_after");
  MMOpen::msgtext = ReadTrimmedText(record, "text");
  // Signalled only after both fields are filled.
  FollowRecord(RecordEvent::Maintenance, "the maintenance screen");
}

}  // namespace game
