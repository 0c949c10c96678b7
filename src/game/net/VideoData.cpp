/*
 * Copies the "video" object of a server message into three stored texts, then raises the record
 * event that belongs to the message's name.
 */
#include "game/net/VideoData.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/ProcessState.hpp"
#include "game/net/MessageError.hpp"
#include "game/net/RecordEvents.hpp"
#include "game/net/ValueText.hpp"

namespace game {
namespace {
const bool kRegistered = engine::ProcessState::Register("game.VideoData", [] { VideoData::Clear(); });
}  // namespace

void VideoData::Store(std::string count, std::string coins, std::string next) {
  videocnt = std::move(count);
  vcoins = std::move(coins);
  nextvideo = std::move(next);
}

void VideoData::Clear() {
  videocnt.clear();
  vcoins.clear();
  nextvideo.clear();
}

void SetVideoData(std::string_view en, const nlohmann::ordered_json* data) {
  const nlohmann::ordered_json& video = ReadObject(data, "video");
  // A missing or null value throws here, so the texts wait in locals; the stored three then always
  // come from the same record.
  std::string count = ReadText(&video, "videocnt");
  std::string coins = ReadText(&video, "vcoins");
  std::string next = ReadText(&video, "nextvideo");
  VideoData::Store(std::move(count), std::move(coins), std::move(next));
  // Any other event name still stores the counters but raises no event.
  if (en == "VDR") FollowRecord(RecordEvent::VideoToPlay, "the reward video");
  else if (en == "SVDR") FollowRecord(RecordEvent::VideoPaid, "the reward video");
}

}  // namespace game
