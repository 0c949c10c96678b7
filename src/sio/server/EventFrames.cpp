#include "sio/server/EventFrames.hpp"

#include <nlohmann/json.hpp>

#include "sio/codec/JsonText.hpp"
#include "sio/codec/Packet.hpp"
#include "sio/server/BinaryPacket.hpp"

namespace sio::srv {
namespace {

// Enough for a typical small event in one allocation; larger ones grow as usual.
constexpr std::size_t kFrameRoom = 128;

}  // namespace

bool HoldsBinary(const std::vector<nlohmann::ordered_json>& args) {
  for (const auto& arg : args)
    if (HasBinary(arg)) return true;
  return false;
}

std::string TextEventFrame(std::string_view event, const std::vector<nlohmann::ordered_json>& args) {
  // An Engine.IO message holding an EVENT of the root namespace without an ack id: "42" and the
  // payload (as EncodeEventPayload writes it), each value written straight into the frame.
  std::string frame;
  frame.reserve(kFrameRoom);
  frame.push_back(static_cast<char>(EngineType::Message));
  frame.push_back(static_cast<char>(SocketType::Event));
  frame.push_back('[');
  DumpJson(nlohmann::ordered_json(std::string(event)), frame);
  for (const auto& arg : args) {
    frame.push_back(',');
    DumpJson(arg, frame);
  }
  frame.push_back(']');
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
