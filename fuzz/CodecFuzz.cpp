// libFuzzer target for the sio codec: any bytes, decoded as an Engine.IO text frame, a Socket.IO
// packet and an open-packet handshake. Decoding must never crash, and whatever decodes must
// encode to something that decodes to the same packet.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string_view>

#include <nlohmann/json.hpp>

#include "sio/codec/Handshake.hpp"
#include "sio/codec/JsonText.hpp"
#include "sio/codec/Packet.hpp"

namespace {

[[noreturn]] void Fault(const char* what, std::string_view input) {
  std::fprintf(stderr, "round trip broken (%s) for %zu bytes: %.*s\n", what, input.size(), static_cast<int>(input.size()),
               input.data());
  std::abort();
}

void CheckSocket(std::string_view text) {
  auto decoded = sio::DecodeSocket(text);
  auto* packet = std::get_if<sio::SocketPacket>(&decoded);
  if (!packet) return;
  auto again = sio::DecodeSocket(sio::EncodeSocket(*packet));
  auto* back = std::get_if<sio::SocketPacket>(&again);
  if (!back || !(*back == *packet)) Fault("socket", text);
}

// JSON as the JavaScript peers write it: what parses dumps to text that parses to the same value
// (lone surrogates included), and dumping it again changes nothing.
void CheckJsonText(std::string_view text) {
  nlohmann::ordered_json value;
  std::string error;
  if (!sio::ParseJson(text, value, error)) return;
  const std::string dumped = sio::DumpJson(value);
  nlohmann::ordered_json back;
  if (!sio::ParseJson(dumped, back, error) || sio::DumpJson(back) != dumped) Fault("json", text);
}

void CheckHandshake(std::string_view text) {
  auto decoded = sio::DecodeHandshake(text);
  auto* handshake = std::get_if<sio::Handshake>(&decoded);
  if (!handshake) return;
  auto again = sio::DecodeHandshake(sio::EncodeHandshake(*handshake));
  auto* back = std::get_if<sio::Handshake>(&again);
  if (!back || !(*back == *handshake)) Fault("handshake", text);
}

void CheckEngine(std::string_view text) {
  auto decoded = sio::DecodeEngineText(text);
  auto* packet = std::get_if<sio::EnginePacket>(&decoded);
  if (!packet) return;
  auto again = sio::DecodeEngineText(sio::EncodeEngine(*packet));
  auto* back = std::get_if<sio::EnginePacket>(&again);
  if (!back || !(*back == *packet)) Fault("engine", text);
  // What a client or server does next with the frame's data.
  if (packet->type == sio::EngineType::Message) CheckSocket(packet->data);
  if (packet->type == sio::EngineType::Open) CheckHandshake(packet->data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckEngine(text);
  CheckSocket(text);
  if (size <= 1024) CheckJsonText(text);  // small: deep documents are the SAX checks' business
  if (sio::EncodeEngine(sio::DecodeEngineBinary(text)) != text) Fault("binary", text);
  return 0;
}
