/*
 * Joins the match lobby to the rest of the server. Calls about a user go in through thin
 * forwarding methods, several of which reduce the lobby's verdict to a bool. What the lobby wants
 * done comes out through its ports: events to the outbox, money to the wallet, lines to the log. A
 * match's stakes are escrowed under its id and later settled or voided under the same id, and a
 * result can be held in the settlement outbox until it is released. The outbox, wallet and log are
 * kept by reference and must outlive the desk.
 */
#include "server/app/LobbyDesk.hpp"

#include <chrono>

#include <nlohmann/json.hpp>

#include "server/match/Lobby.hpp"
#include "server/match/MatchPorts.hpp"
#include "server/store/AccountId.hpp"
#include "server/store/SettlementOutbox.hpp"

namespace server {
namespace {

MatchRules RulesOf(const ServerConfig& config) {
  MatchRules rules;
  rules.bets = config.rooms;
  rules.turn = config.turn;
  rules.timeOutsToLose = config.timeOutsToLose;
  rules.robotWait = config.robotWait;
  rules.robotPauseMin = config.robotPauseMin;
  rules.robotPauseMax = config.robotPauseMax;
  // A strength that does not parse falls back to Hard instead of stopping the server.
  rules.robotStrength = ParseRobotStrength(config.robotStrength).value_or(RobotStrength::Hard);
  rules.rakePercent = config.rakePercent;
  rules.leadIn = config.leadIn;
  rules.rejoin = config.rejoin;
  return rules;
}

// The lobby's ports: sends go to the session layer, money to the wallet.
class Ports final : public MatchPorts {
 public:
  Ports(Outbox& outbox, WalletService& wallet, const ServerLog& log, int rakePercent, std::uint64_t seed,
        SettlementOutbox* held)
      : outbox_(outbox), wallet_(wallet), log_(log), rakePercent_(rakePercent), random_(seed), held_(held) {
    // The clock keeps apart two runs with the same seed; the draw from the seeded generator helps
    // with two runs that start in the same millisecond under different seeds. The first id of a
    // run then looks like m1700000000000-123456-1.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    runTag_ = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) + "-" +
              std::to_string(std::uniform_int_distribution<std::uint32_t>()(random_));
  }

  void SendToUser(const UserId& user, std::string_view event, const nlohmann::ordered_json& data) override {
    outbox_.SendToUser(user, event, data);
  }
  void PushBalance(const UserId& user, std::int64_t coins) override { outbox_.PushBalance(user, coins); }
  void Broadcast(std::string_view event, const nlohmann::ordered_json& data) override { outbox_.Broadcast(event, data); }

  // Unique across runs: the start time and a random tag of this run, then a counter.
  std::string NewMatchId() override { return "m" + runTag_ + "-" + std::to_string(++matches_); }

  void Escrow(const EscrowRequest& request, std::function<void(const server::EscrowResult&)> done) override {
    // The bet, both users and the rake are handed over here. Settling and voiding later name the
    // match by its id alone, so the id must be the same one throughout.
    wallet_.Escrow(request.matchId, request.bet, {request.stakes[0].user, request.stakes[1].user}, rakePercent_,
                   std::move(done));
  }

  void Settle(const Settlement& settlement, std::function<void(const SettlementResult&)> done) override {
    switch (settlement.kind) {
      case SettlementKind::Win:
        // The winner is used as an index into the two stakes, so a Win must carry a real seat, 0
        // or 1.
        wallet_.Settle(settlement.matchId, settlement.stakes[static_cast<std::size_t>(settlement.winner)].user,
                       std::move(done));
        break;
      case SettlementKind::Tie:
        // An empty winner tells the wallet that the match was tied.
        wallet_.Settle(settlement.matchId, "", std::move(done));
        break;
      case SettlementKind::Void:
        wallet_.Void(settlement.matchId, std::move(done));
        break;
    }
  }

  // Returns true only when the result was appended to the settlement outbox. Without an outbox,
  // for a void, for a winner whose id is no account id and after a failed append it returns false;
  // of these, the failed append is the one logged here.
  bool Hold(const Settlement& settlement) override {
    if (!held_ || settlement.kind == SettlementKind::Void) return false;
    // No winner in the record means a tie. A winner's id that does not parse must therefore stop
    // the append below, or a win would be recorded as a tie.
    MatchSettlement record{settlement.matchId, std::nullopt};
    if (settlement.kind == SettlementKind::Win) {
      record.winner = ParseAccountId(settlement.stakes[static_cast<std::size_t>(settlement.winner)].user);
      if (!record.winner) return false;
    }
    const auto appended = held_->Append(record);
    if (appended) return true;
    log_.Error("settlement outbox: " + appended.error());
    return false;
  }

  // The counterpart of Hold: marks the match's held result as applied. Without an outbox there is
  // nothing to mark.
  void Release(const std::string& matchId) override {
    if (held_) held_->Applied(matchId);
  }

  // The bet plays no part in the choice: each robot in the wallet's list is equally likely. With
  // an empty list the player comes back marked as a robot and otherwise with its default values.
  MatchPlayer PickRobot(std::int64_t) override {
    const auto& robots = wallet_.Robots();
    MatchPlayer player;
    player.isRobot = true;
    if (robots.empty()) return player;
    // The distribution includes both ends, hence size() - 1. On an empty list that would wrap
    // round to a huge index, so the return above must come first.
    const RobotIdentity& robot = robots[std::uniform_int_distribution<std::size_t>(0, robots.size() - 1)(random_)];
    player.id = robot.userId;
    player.name = robot.name;
    player.picture = robot.picture;
    // Made up from the user id, so robot 17 gets "robot-17".
    player.socketId = "robot-" + robot.userId;
    player.coins = robot.coins;
    return player;
  }

  void Log(LogLevel level, std::string_view line) override {
    switch (level) {
      case LogLevel::Debug: log_.Debug(line); break;
      case LogLevel::Info: log_.Info(line); break;
      case LogLevel::Warning: log_.Warning(line); break;
      case LogLevel::Error: log_.Error(line); break;
    }
  }

 private:
  Outbox& outbox_;
  WalletService& wallet_;
  const ServerLog& log_;
  int rakePercent_;
  // Serves both the run tag and the choice of robots, so the draw for the tag also shifts the
  // robots picked after it.
  std::mt19937_64 random_;
  std::string runTag_;
  std::uint64_t matches_ = 0;
  // Not owned, and may be null, in which case no result is held.
  SettlementOutbox* held_;
};

}  // namespace

struct LobbyDesk::Impl {
  // The ports get the seed mixed with a constant, so that their generator does not start from the
  // same seed as the one given to the lobby.
  Impl(const ServerConfig& config, Outbox& outbox, WalletService& wallet, Timers& timers, const ServerLog& log,
       std::uint64_t seed, SettlementOutbox* held)
      : ports(outbox, wallet, log, config.rakePercent, seed ^ 0x9e3779b97f4a7c15ULL, held),
        lobby(RulesOf(config), ports, timers, seed) {}
  // Must stay ahead of the lobby, which is built on it: members are constructed in this order and
  // destroyed in reverse, so the ports are there for the lobby's whole life.
  Ports ports;
  Lobby lobby;
};

LobbyDesk::LobbyDesk(const ServerConfig& config, Outbox& outbox, WalletService& wallet, Timers& timers,
                     const ServerLog& log, std::uint64_t seed, SettlementOutbox* held)
    : impl_(std::make_unique<Impl>(config, outbox, wallet, timers, log, seed, held)) {}

// Defined here because deleting Impl needs its full type, which is known only in this file.
LobbyDesk::~LobbyDesk() = default;

Lobby& LobbyDesk::Matchmaker() { return impl_->lobby; }

void LobbyDesk::BetAccepted(const std::string& userId, std::int64_t bet) { impl_->lobby.BetAccepted(userId, bet); }

bool LobbyDesk::WaitForRoom(const MatchPlayer& player, const nlohmann::ordered_json& data) {
  // Verdicts other than Taken all become false, so the caller learns that the request was not
  // taken but not why. The other methods that return a verdict as a bool do the same.
  return impl_->lobby.WaitForRoom(player, data) == LobbyVerdict::Taken;
}

bool LobbyDesk::OpenTable(const MatchPlayer& player, const nlohmann::ordered_json& data) {
  return impl_->lobby.OpenTable(player, data) == LobbyVerdict::Taken;
}

bool LobbyDesk::JoinTable(const MatchPlayer& player, const nlohmann::ordered_json& data) {
  return impl_->lobby.JoinTable(player, data) == LobbyVerdict::Taken;
}

bool LobbyDesk::CancelTable(const std::string& userId) {
  return impl_->lobby.CancelTable(userId) == LobbyVerdict::Taken;
}

bool LobbyDesk::Rematch(const std::string& userId) { return impl_->lobby.AskRematch(userId) == LobbyVerdict::Taken; }

void LobbyDesk::Home(const std::string& userId) { impl_->lobby.Home(userId); }

void LobbyDesk::SignedIn(const std::string& userId) { impl_->lobby.SignedIn(userId); }

bool LobbyDesk::Move(const std::string& userId, const nlohmann::ordered_json& data) {
  return impl_->lobby.Move(userId, data) == LobbyVerdict::Taken;
}

bool LobbyDesk::Leave(const std::string& userId) { return impl_->lobby.Leave(userId) == LobbyVerdict::Taken; }

void LobbyDesk::Disconnected(const std::string& userId) { impl_->lobby.Disconnected(userId); }

// Covers both waiting in a queue and playing, so a user counts as engaged before an opponent is
// found.
bool LobbyDesk::Engaged(const std::string& userId) const {
  return impl_->lobby.Queued(userId) || impl_->lobby.InMatch(userId);
}

void LobbyDesk::SetOpen(bool open) { impl_->lobby.SetOpen(open); }

void LobbyDesk::VoidAll() { impl_->lobby.VoidAll(); }

std::size_t LobbyDesk::QueueLength(std::int64_t bet) const { return impl_->lobby.QueueLength(bet); }

std::size_t LobbyDesk::RunningMatches() const { return impl_->lobby.RunningMatches(); }

std::vector<std::pair<std::string, std::uint64_t>> LobbyDesk::Counters() const {
  // The reference follows the lobby's running counts; the returned pairs hold copies, a picture of
  // this moment.
  const LobbyStats& stats = impl_->lobby.Stats();
  return {{"matches_started", stats.matchesStarted},
          {"robot_matches_started", stats.robotMatchesStarted},
          {"matches_ended", stats.matchesEnded},
          {"matches_voided_unplayed", stats.matchesVoidedUnplayed},
          {"results_held", stats.resultsHeld},
          {"house_short_robot_seats", stats.houseShortfalls},
          {"moves_taken", stats.movesTaken},
          {"moves_ignored", stats.movesIgnored},
          {"turn_timeouts", stats.timeOuts},
          {"escrow_failures", stats.escrowFailures},
          {"settlement_failures", stats.settlementFailures}};
}

nlohmann::ordered_json LobbyDesk::Matches() const {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const MatchSummary& match : impl_->lobby.Matches()) {
    // The JSON library makes an object of a braced list of pairs that start with a text, and an
    // array of other lists. So each match becomes an object, with players and scores as arrays of
    // two in the same seat order. The age is cut to whole seconds: 59.9 becomes 59.
    list.push_back({{"matchId", match.matchId},
                    {"bet", match.bet},
                    {"players", {match.players[0], match.players[1]}},
                    {"robot", match.robot},
                    {"scores", {match.scores[0], match.scores[1]}},
                    {"ageSeconds", std::chrono::duration_cast<std::chrono::seconds>(match.age).count()}});
  }
  return list;
}

}  // namespace server
