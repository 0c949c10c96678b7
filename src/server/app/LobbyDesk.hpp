#pragma once

#include <cstdint>
#include <memory>
#include <random>

#include "server/core/ServerConfig.hpp"
#include "server/core/ServerLog.hpp"
#include "server/core/Services.hpp"
#include "server/match/Timers.hpp"

namespace server {

class Lobby;
class SettlementOutbox;

// The match desk of the program: the lobby and its referees, with their ports wired to the
// session layer (Outbox), the wallet (WalletService) and the settlement outbox on disk. Maps the
// config onto the match rules.
class LobbyDesk final : public MatchDesk {
 public:
  // `held`: where results the store could not take yet are kept on disk (null: in memory only).
  LobbyDesk(const ServerConfig& config, Outbox& outbox, WalletService& wallet, Timers& timers, const ServerLog& log,
            std::uint64_t seed, SettlementOutbox* held = nullptr);
  ~LobbyDesk() override;

  void BetAccepted(const std::string& userId, std::int64_t bet) override;
  bool WaitForRoom(const MatchPlayer& player, const nlohmann::ordered_json& data) override;
  bool Move(const std::string& userId, const nlohmann::ordered_json& data) override;
  bool Leave(const std::string& userId) override;
  void Disconnected(const std::string& userId) override;
  bool Engaged(const std::string& userId) const override;
  bool OpenTable(const MatchPlayer& player, const nlohmann::ordered_json& data) override;
  bool JoinTable(const MatchPlayer& player, const nlohmann::ordered_json& data) override;
  bool CancelTable(const std::string& userId) override;
  bool Rematch(const std::string& userId) override;
  void Home(const std::string& userId) override;
  void SignedIn(const std::string& userId) override;
  void SetOpen(bool open) override;
  void VoidAll() override;
  std::size_t QueueLength(std::int64_t bet) const override;
  std::size_t RunningMatches() const override;
  nlohmann::ordered_json Matches() const override;
  std::vector<std::pair<std::string, std::uint64_t>> Counters() const override;

  // For a cluster node, which shares the waiting room and relays remote players' requests.
  Lobby& Matchmaker();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
