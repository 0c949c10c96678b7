#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace server {

// Delivery to connected users, for everything that pushes without a request in hand: the match
// logic's messages, balance pushes, the maintenance window. GameServer delivers to its sockets;
// a cluster's relay reaches the users on other nodes; tests record.
//
// Not the answers to a request, which go back on the socket that asked.
class Outbox {
 public:
  virtual ~Outbox() = default;
  // "res" {"en": event, "data": data} to the user's socket; skipped when not connected.
  virtual void SendToUser(const std::string& userId, std::string_view event, const nlohmann::ordered_json& data) = 0;
  // "UC" after the user's balance changed.
  virtual void PushBalance(const std::string& userId, std::int64_t coins) = 0;
  // To every connected socket.
  virtual void Broadcast(std::string_view event, const nlohmann::ordered_json& data) = 0;
};

}  // namespace server
