#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "server/core/LogFolder.hpp"
#include "server/core/Maintenance.hpp"
#include "server/core/Metrics.hpp"
#include "server/core/NewAccountLimit.hpp"
#include "server/core/ReadBudget.hpp"
#include "server/core/RemoteUsers.hpp"
#include "server/core/RequestParser.hpp"
#include "server/core/RequestTable.hpp"
#include "server/core/ServerConfig.hpp"
#include "server/core/ServerLog.hpp"
#include "server/core/Services.hpp"
#include "server/core/SessionTable.hpp"
#include "server/core/WebFiles.hpp"
#include "server/match/Timers.hpp"
#include "sio/server/FoldedLog.hpp"
#include "sio/server/Server.hpp"

namespace boost::asio {
class io_context;
}

namespace server {

// The public side of sos-server on the game thread: the HTTP answers of the listening port
// ("/" and the ad network's callback), the Socket.IO sessions, and the dispatch of every "req"
// to the service that answers it. It reads every request defensively and counts what it
// ignores; a bad request changes nothing for anyone. It is the Outbox of the parts behind it.
//
// Not the services themselves (AccountService, MatchDesk), nor the admin port.
class GameServer final : public Outbox {
 public:
  using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

  GameServer(boost::asio::io_context& io, Timers& timers, ServerConfig config, AccountService& accounts,
             const ServerLog& log);
  ~GameServer() override;
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Set before Listen(). Without a desk no match starts.
  void SetMatchDesk(MatchDesk* desk) { desk_ = desk; }
  // No verifier and no trust: social sign-ins are refused.
  void SetSocialVerifier(SocialVerifier* verifier, bool trustSocial);
  // The clock of the rate limits and the move latency; steady_clock by default.
  void SetClock(SteadyNow now) { now_ = std::move(now); }
  void Listen();
  // Stops accepting and disconnects every socket. The caller then voids the running matches.
  void Stop();
  std::uint16_t Port() const;

  // Outbox.
  void SendToUser(const std::string& userId, std::string_view event, const nlohmann::ordered_json& data) override;
  void PushBalance(const std::string& userId, std::int64_t coins) override;
  void Broadcast(std::string_view event, const nlohmann::ordered_json& data) override;

  // Cluster membership: users with no socket here are reached through `remote`; null (the
  // default) keeps every delivery on this node's sockets.
  void SetRemoteUsers(RemoteUsers* remote) { remote_ = remote; }
  // Deliveries that another node sent here: to this node's sockets only. False when the user
  // has no socket here.
  bool SendToLocalUser(const std::string& userId, std::string_view event, const nlohmann::ordered_json& data);
  bool PushLocalBalance(const std::string& userId, std::int64_t coins);
  void BroadcastLocal(std::string_view event, const nlohmann::ordered_json& data);
  // Closes the user's socket here, if any (its match is gone with the node that ran it).
  void DropUser(const std::string& userId);

  // For the admin port.
  Maintenance& MaintenanceWindow() { return maintenance_; }
  const Maintenance& MaintenanceWindow() const { return maintenance_; }
  // After the operator changed the window here: the other nodes of a cluster take it too.
  void ShareMaintenance();
  // A window another node shared (Maintenance::Record form): this node runs it as its own.
  void ApplySharedMaintenance(const nlohmann::ordered_json& record);
  const VersionSettings& Version() const { return config_.version; }
  void SetVersion(VersionSettings version);
  // Called after the version policy or the maintenance window changed (to keep them on disk).
  void OnPolicyChanged(std::function<void()> changed);
  Metrics& ServerMetrics() { return metrics_; }
  MetricsSnapshot Snapshot() const;
  const ServerConfig& Config() const { return config_; }

  // The answers of the plain HTTP requests on the public port.
  void Http(const sio::Server::Request& request, sio::Server::Respond respond);

  // Takes on a socket that just connected: Listen()'s server hands it every one; an in-process
  // driver may hand it a sio::DetachedSocket's.
  void Connected(sio::ServerSocket& socket);

 private:
  void Disconnected(const std::string& socketId, const std::string& reason);
  // Takes one request (or dropped packet) off the socket's rate limit; false when it is over it
  // (the socket is then dropped once its answers are out).
  bool Admit(Session& session, std::string_view event);
  void SignInDeadline(const std::string& socketId);
  // Answers a sign-in refused for the new-account limit with the maintenance screen, which
  // the client shows with its countdown and leaves by signing in again.
  void RefuseNewAccount(Session& session, const std::string& event);
  void Request(const std::string& socketId, const sio::ServerSocket::Args& args);
  void Dispatch(const std::string& socketId, ParsedRequest request);
  // Serves the requests held while the socket's sign-in was under way.
  void ReplayHeld(const std::string& socketId);
  void RequestThrew(const std::string& socketId, const sio::ServerSocket::Args& args, std::string_view what);
  // A line that a peer can make the server repeat: at most one per interval for each reason.
  void LogFolded(LogLevel level, std::string_view reason, std::string_view line);
  // The session a store answer is for, one answer fewer owed to it; null when it is gone.
  Session* Landed(const std::string& socketId);
  // Counts the refusal and sends the answer the request's kind gets when refused (RequestTable.hpp).
  void Refuse(const std::string& socketId, std::string_view event, Refusal refusal, std::string_view detail);
  void AnswerRefused(Session& session, const RequestKind& kind, Refusal refusal);
  void Reply(const Session& session, std::string_view event, nlohmann::ordered_json data);

  void VersionCheck(Session& session, const nlohmann::ordered_json& data);
  // "CONFIG" naming the next step, with the maintenance window as it stands.
  nlohmann::ordered_json ConfigRecord(const std::string& next) const;
  void SignIn(Session& session, const std::string& event, const nlohmann::ordered_json& data);
  // Hands a read sign-in form to the store, with or without leave to make an account.
  void StoreSignIn(Session& session, const std::string& event, SignInDetails form);
  void FinishSignIn(const std::string& socketId, const std::string& event, std::optional<SignedIn> result);
  void Bet(Session& session, const nlohmann::ordered_json& data);
  void Answer(Session& session, const ParsedRequest& request);
  // The match desk's part of a request (RequestTable.hpp names it); false when not valid now.
  bool MatchRequest(Session& session, RequestHandler handler, const ParsedRequest& request);

  boost::asio::io_context& io_;
  Timers& timers_;
  ServerConfig config_;
  AccountService& accounts_;
  const ServerLog& log_;
  WebFiles web_;
  MatchDesk* desk_ = nullptr;
  RemoteUsers* remote_ = nullptr;
  SocialVerifier* verifier_ = nullptr;
  bool trustSocial_ = false;
  SteadyNow now_;
  SessionTable sessions_;
  LogFolder folds_;
  ReadBudget readBudget_;
  Metrics metrics_;
  // The maintenance window pushes to this node's sockets only: in a cluster every node runs the
  // same window (shared through `remote_`) and pushes it to its own.
  struct ThisNode final : Outbox {
    explicit ThisNode(GameServer& server) : game(server) {}
    void SendToUser(const std::string& userId, std::string_view event, const nlohmann::ordered_json& data) override {
      game.SendToUser(userId, event, data);
    }
    void PushBalance(const std::string& userId, std::int64_t coins) override { game.PushBalance(userId, coins); }
    void Broadcast(std::string_view event, const nlohmann::ordered_json& data) override {
      game.BroadcastLocal(event, data);
    }
    GameServer& game;
  };
  ThisNode thisNode_{*this};
  Maintenance maintenance_;
  NewAccountLimit newAccounts_;
  // Lines for what a flood repeats: sockets closed unsigned, new accounts refused.
  sio::srv::FoldedLog deadlineLog_;
  sio::srv::FoldedLog newAccountLog_;
  std::function<void()> policyChanged_;
  // When each player's move being refereed arrived, by user: the "MOUR" that reaches that player
  // closes the measurement, so matches (and moves relayed to another node's referee) overlap freely.
  std::map<std::string, std::chrono::steady_clock::time_point> movesStarted_;
  std::unique_ptr<sio::Server> server_;
  // Expires with this object; store answers check it before touching anything.
  std::shared_ptr<GameServer*> self_;
};

}  // namespace server
