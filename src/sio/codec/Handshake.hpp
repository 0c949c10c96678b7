#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sio/codec/Packet.hpp"

namespace sio {

// The data of an Engine.IO open packet (`0{...}`): the session id and the heartbeat and size
// limits the server imposes. Only the JSON text after the type digit; framing is EncodeEngine's.
struct Handshake {
  std::string sid;
  std::vector<std::string> upgrades;
  std::chrono::milliseconds pingInterval{25000};
  std::chrono::milliseconds pingTimeout{20000};
  // Largest frame the server accepts; 0 when the server did not announce one (older v4 servers).
  std::uint64_t maxPayload = 1000000;
  friend bool operator==(const Handshake&, const Handshake&) = default;
};

// Keys in the order the official server writes them.
std::string EncodeHandshake(const Handshake& handshake);
Decoded<Handshake> DecodeHandshake(std::string_view data);

}  // namespace sio
