/*
 * Copies a maintenance notice into process-wide fields and then signals that it arrived.
 */
#include "game/net/MMNStart.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/ProcessState.hpp"
#include "game/net/RecordEvents.hpp"
#include "game/net/ValueText.hpp"

namespace game {
namespace {

// Registers a reset that puts the three fields back to their initial values.
const bool kRegistered = engine::ProcessState::Register("game.MMNStart", [] {
  MMNStart::start_after = 0;
  MMNStart::remove_after = 0;
  MMNStart::msgtext.clear();
});

}  // namespace

void MMStartafter(const nlohmann::ordered_json* record) {
  MMNStart::start_after = ReadTolerantInt(record, "start_after");
  MMNStart::remove_after = ReadTolerantInt(record, "remove_after");
  MMNStart::msgtext = ReadTrimmedText(record, "text");
  // Comes last, so the fields already hold the new notice.
  FollowRecord(RecordEvent::MaintenanceNotice, "the maintenance notice");
}

}  // namespace game
