#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace server {

// Reaches users whose socket is on another node of a cluster, hears which users this node holds,
// and hands the maintenance window set here to the other nodes. A single server has none:
// GameServer then delivers to its own sockets only, as always.
class RemoteUsers {
 public:
  virtual ~RemoteUsers() = default;
  // A send or balance push for a user with no socket here.
  virtual void SendToUser(const std::string& userId, std::string_view event, const nlohmann::ordered_json& data) = 0;
  virtual void PushBalance(const std::string& userId, std::int64_t coins) = 0;
  // A push to every socket of the other nodes.
  virtual void Broadcast(std::string_view event, const nlohmann::ordered_json& data) = 0;
  // The user signed in on a socket of this node, or no longer has one here.
  virtual void Arrived(const std::string& userId) = 0;
  virtual void Gone(const std::string& userId) = 0;
  // The operator changed the maintenance window on this node (Maintenance::Record form): every
  // other node is to run the same one.
  virtual void MaintenanceChanged(const nlohmann::ordered_json& /*record*/) {}
};

}  // namespace server
