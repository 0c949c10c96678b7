#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/core/Services.hpp"

namespace server::test {

// An Outbox that keeps what it was asked to send.
class RecordingOutbox final : public Outbox {
 public:
  struct Sent {
    std::string to;  // user id, or "*" for a broadcast
    std::string event;
    nlohmann::ordered_json data;
  };

  void SendToUser(const std::string& userId, std::string_view event, const nlohmann::ordered_json& data) override {
    sent.push_back({userId, std::string(event), data});
  }
  void PushBalance(const std::string& userId, std::int64_t coins) override {
    sent.push_back({userId, "UC", {{"coins", coins}}});
  }
  void Broadcast(std::string_view event, const nlohmann::ordered_json& data) override {
    sent.push_back({"*", std::string(event), data});
  }

  std::vector<Sent> sent;
};

}  // namespace server::test
