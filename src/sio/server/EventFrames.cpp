#include "sio/server/EventFrames.hpp"

#include <nlohmann/json.hpp>

#include "sio/codec/JsonText.hpp"
#include "sio/codec/Packet.hpp"
#include "sio/server/BinaryPacket.hpp"

namespace sio::srv {

void AppendEventFrames(std::string_view event, const std::vector<nlohmann::ordered_json>& args,
                       std::vector<OutFrame>& out) {
  bool binary = false;
  for (const auto& arg : args) binary = binary || HasBinary(arg);
  if (!binary) {
    // An Engine.IO message holding an EVENT of the root namespace without an ack id: "42" and the
    // payload.
    std::vector<std::string> texts;
    texts.reserve(args.size());
    for (const auto& arg : args) texts.push_back(DumpJson(arg));
    const std::string payload = EncodeEventPayload(event, texts);
    OutFrame frame;
    frame.bytes.reserve(payload.size() + 2);
    frame.bytes.push_back(static_cast<char>(EngineType::Message));
    frame.bytes.push_back(static_cast<char>(SocketType::Event));
    frame.bytes += payload;
    out.push_back(std::move(frame));
    return;
  }
  auto payload = nlohmann::ordered_json::array();
  payload.push_back(std::string(event));
  for (const auto& arg : args) payload.push_back(arg);
  std::vector<std::string> attachments;
  Deconstruct(payload, attachments);
  OutFrame frame;
  frame.bytes.push_back(static_cast<char>(EngineType::Message));
  frame.bytes += EncodeSocket({SocketType::BinaryEvent, "/", std::nullopt, DumpJson(payload),
                               static_cast<int>(attachments.size())});
  out.push_back(std::move(frame));
  for (auto& bytes : attachments) out.push_back({std::move(bytes), true});
}

}  // namespace sio::srv
