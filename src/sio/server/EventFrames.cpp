#include "sio/server/EventFrames.hpp"

#include <nlohmann/json.hpp>

#include "sio/codec/JsonText.hpp"
#include "sio/codec/Packet.hpp"
#include "sio/server/BinaryPacket.hpp"

namespace sio::srv {

bool HoldsBinary(const std::vector<nlohmann::ordered_json>& args) {
  for (const auto& arg : args)
    if (HasBinary(arg)) return true;
  return false;
}

std::string TextEventFrame(std::string_view event, const std::vector<nlohmann::ordered_json>& args) {
  // An Engine.IO message holding an EVENT of the root namespace without an ack id: "42" and the
  // payload ["event",arg...]. Written into this thread's scratch buffer, then copied out sized
  // exactly: the frame may wait long in a slow peer's queue.
  constexpr std::size_t kKeptScratch = 64 * 1024;
  thread_local std::string scratch;
  scratch.clear();
  scratch.push_back(static_cast<char>(EngineType::Message));
  scratch.push_back(static_cast<char>(SocketType::Event));
  AppendEventPayload(event, args, scratch);
  std::string frame(scratch);
  if (scratch.capacity() > kKeptScratch) std::string().swap(scratch);  // one huge frame keeps no memory
  return frame;
}

void AppendEventFrames(std::string_view event, const std::vector<nlohmann::ordered_json>& args,
                       std::vector<OutFrame>& out) {
  if (!HoldsBinary(args)) {
    out.push_back({TextEventFrame(event, args), false});
    return;
  }
  auto payload = nlohmann::ordered_json::array();
  payload.push_back(std::string(event));
  for (const auto& arg : args) payload.push_back(arg);
  std::vector<std::string> attachments;
  Deconstruct(payload, attachments);
  OutFrame frame;
  frame.bytes.push_back(static_cast<char>(EngineType::Message));
  frame.bytes += EncodeSocket(
      {SocketType::BinaryEvent, "/", std::nullopt, DumpJson(payload), static_cast<int>(attachments.size())});
  out.push_back(std::move(frame));
  for (auto& bytes : attachments) out.push_back({std::move(bytes), true});
}

}  // namespace sio::srv
