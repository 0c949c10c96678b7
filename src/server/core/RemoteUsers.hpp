#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "server/match/Outbox.hpp"

namespace server {

// Reaches users whose socket is on another node of a cluster, hears which users this node holds,
// and hands the maintenance window set here to the other nodes. A single server has none:
// GameServer then delivers to its own sockets only, as always. As an Outbox it sends to users
// with no socket here, and broadcasts to every socket of the other nodes.
class RemoteUsers : public Outbox {
 public:
  // The user signed in on a socket of this node, or no longer has one here.
  virtual void Arrived(const std::string& userId) = 0;
  virtual void Gone(const std::string& userId) = 0;
  // The operator changed the maintenance window on this node (Maintenance::Record form): every
  // other node is to run the same one.
  virtual void MaintenanceChanged(const nlohmann::ordered_json& /*record*/) {}
};

}  // namespace server
