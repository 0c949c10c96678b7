// The relay of a node whose player plays a match refereed on another node, over a real
// redis-server: which of the player's moves it passes on to the referee's node. The referee's
// node is played by the test: it writes into this node's inbox and reads its own.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <nlohmann/json.hpp>

#include "FakeServices.hpp"
#include "SlowRedis.hpp"
#include "TempDir.hpp"
#include "server/cluster/ClusterNode.hpp"
#include "server/cluster/ClusterWallet.hpp"
#include "server/cluster/RedisClient.hpp"
#include "server/cluster/Relay.hpp"
#include "server/cluster/SharedQueue.hpp"
#include "server/core/GameServer.hpp"
#include "server/app/LobbyDesk.hpp"
#include "server/match/Lobby.hpp"
#include "server/match/SimulatedTimers.hpp"
#include "support/IoWait.hpp"
#include "support/RedisInstance.hpp"

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

// Moves the relay passes on per turn: the one that counts and a few the referee may refuse.
constexpr int kMovesPerTurn = 4;

constexpr const char* kHere = "b";
constexpr const char* kReferee = "a";
constexpr const char* kPlayer = "7";
constexpr const char* kOpponent = "8";

// No match is refereed on the node under test, so its wallet is never asked.
class UnusedWallet final : public server::WalletService {
 public:
  void Escrow(const std::string&, std::int64_t, const std::array<std::string, 2>&, int,
              std::function<void(server::EscrowOutcome)>) override {
    ADD_FAILURE() << "a match was escrowed on the player's node";
  }
  void Settle(const std::string&, const std::string&, std::function<void(server::CloseOutcome)>) override {
    ADD_FAILURE() << "a match was settled on the player's node";
  }
  void Void(const std::string&, std::function<void(server::CloseOutcome)>) override {
    ADD_FAILURE() << "a match was voided on the player's node";
  }
  const std::vector<server::RobotIdentity>& Robots() const override { return robots_; }

 private:
  std::vector<server::RobotIdentity> robots_;
};

class RelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(redis_.WaitReady(10s)) << redis_.Error();
    server::RedisAddress address;
    address.port = redis_.Port();
    referee_ = std::make_unique<server::RedisClient>(address, 1000ms, [this](std::function<void()> fn) {
      boost::asio::post(io_, std::move(fn));
    });
    node_ = std::make_unique<server::ClusterNode>(io_, timers_, address, kHere, "127.0.0.1:1", log_, deadline_);
    const auto joined = node_->Join();
    ASSERT_TRUE(joined) << joined.error();
    game_ = std::make_unique<server::GameServer>(io_, timers_, config_, accounts_, log_);
    wallet_ = std::make_unique<server::ClusterWallet>(store_, *node_);
    lobby_ = std::make_unique<server::LobbyDesk>(config_, *game_, *wallet_, timers_, log_, 7);
    queue_ = std::make_unique<server::SharedQueue>(*node_, lobby_->Matchmaker(), timers_, config_.robotWait);
    lobby_->Matchmaker().UseQueue(queue_.get());
    relay_ = std::make_unique<server::Relay>(*node_, *game_, *lobby_, lobby_->Matchmaker(), *queue_, *wallet_,
                                             config_.rooms, log_);
    game_->SetMatchDesk(relay_.get());
    game_->SetRemoteUsers(relay_.get());
    relay_->Start();
  }

  void TearDown() override {
    // Ends the node's blocking read of its inbox now rather than at its timeout.
    if (referee_) referee_->Call({"RPUSH", server::ClusterNode::InboxKey(kHere), "{}"});
    if (game_) {
      game_->SetMatchDesk(nullptr);
      game_->SetRemoteUsers(nullptr);
    }
    relay_.reset();
    queue_.reset();
    lobby_.reset();
    wallet_.reset();
    game_.reset();
    node_.reset();
  }

  // The referee's node posts `message` into this node's inbox; returns once the relay handled it.
  void FromReferee(Json message) {
    message["from"] = kReferee;
    const std::uint64_t before = Delivered();
    const bool delivery = message.value("t", "") == "send";
    ASSERT_FALSE(referee_->Call({"RPUSH", server::ClusterNode::InboxKey(kHere), message.dump()}).Failed());
    // The inbox keeps its order: once a delivery sent behind the message is through, so is it.
    const Json marker{{"t", "send"}, {"from", kReferee}, {"u", "nobody"}, {"en", "PING"}, {"d", Json::object()}};
    ASSERT_FALSE(referee_->Call({"RPUSH", server::ClusterNode::InboxKey(kHere), marker.dump()}).Failed());
    const std::uint64_t expected = before + (delivery ? 2 : 1);
    ASSERT_TRUE(sos::test::RunUntil(io_, [&] { return Delivered() == expected; }, 10s)) << message.dump();
  }
  void Seat(const std::string& user) {
    FromReferee(Json{{"t", "seat"}, {"u", user}});
    ASSERT_TRUE(relay_->Engaged(user));
  }
  // The referee's "TST" for `user`: the turn is `mover`'s.
  void Turn(const std::string& user, const std::string& mover) {
    FromReferee(Json{{"t", "send"}, {"u", user}, {"en", "TST"}, {"d", {{"tos", mover}, {"timer", 10}}}});
  }
  static Json Cell(int index) { return Json{{"cellIndex", "[0," + std::to_string(index) + "]"}, {"cellType", "S"}}; }

  // The requests this node relayed to the referee's node since the last look, in order (taken out of
  // that node's inbox).
  std::vector<Json> Relayed() {
    // This node's commands run in order: once a PING behind them answers, its posts are in.
    EXPECT_EQ(node_->Redis().Call({"PING"}).text, "PONG");
    std::vector<Json> requests;
    for (;;) {
      const server::RedisReply item = referee_->Call({"LPOP", server::ClusterNode::InboxKey(kReferee)});
      if (!item.IsText()) break;
      const Json message = Json::parse(item.text, nullptr, false);
      EXPECT_EQ(message.value("t", ""), "req") << item.text;
      EXPECT_EQ(message.value("from", ""), kHere) << item.text;
      requests.push_back(message);
    }
    return requests;
  }
  // The requests relayed since the last look, as "user kind" ("7 MOU", "7 BL", "7 DC").
  std::vector<std::string> RelayedKinds() {
    std::vector<std::string> kinds;
    for (const Json& request : Relayed()) kinds.push_back(request.value("u", "") + " " + request.value("k", ""));
    return kinds;
  }
  std::uint64_t Delivered() const {
    for (const auto& [name, value] : relay_->Counters()) {
      if (name == "cluster_messages_delivered") return value;
    }
    return 0;
  }

  server::contract::TempDir root_;
  sos::test::RedisInstance redis_{root_.Path() / "redis"};
  boost::asio::io_context io_;
  server::SimulatedTimers timers_;
  server::ServerConfig config_;
  std::chrono::milliseconds deadline_ = server::ClusterNode::kCommandDeadline;
  server::ServerLog log_{[](server::LogLevel, std::string_view) {}};
  server::test::FakeAccounts accounts_{io_};
  UnusedWallet store_;
  std::unique_ptr<server::RedisClient> referee_;
  std::unique_ptr<server::ClusterNode> node_;
  std::unique_ptr<server::GameServer> game_;
  std::unique_ptr<server::ClusterWallet> wallet_;
  std::unique_ptr<server::LobbyDesk> lobby_;
  std::unique_ptr<server::SharedQueue> queue_;
  std::unique_ptr<server::Relay> relay_;
};

TEST_F(RelayTest, MovesArePassedOnOnlyInThePlayersTurnAndUpToTheAllowance) {
  Seat(kPlayer);
  EXPECT_FALSE(relay_->Move(kPlayer, Cell(0))) << "a move before any turn was passed on";
  Turn(kPlayer, kOpponent);
  EXPECT_FALSE(relay_->Move(kPlayer, Cell(0))) << "a move in the opponent's turn was passed on";
  EXPECT_TRUE(Relayed().empty());

  Turn(kPlayer, kPlayer);
  for (int n = 0; n < kMovesPerTurn; ++n) EXPECT_TRUE(relay_->Move(kPlayer, Cell(n))) << "move " << n;
  EXPECT_FALSE(relay_->Move(kPlayer, Cell(kMovesPerTurn))) << "a move past the allowance was passed on";
  const std::vector<Json> moves = Relayed();
  ASSERT_EQ(moves.size(), static_cast<std::size_t>(kMovesPerTurn));
  for (int n = 0; n < kMovesPerTurn; ++n) {
    EXPECT_EQ(moves[n].value("u", ""), kPlayer);
    EXPECT_EQ(moves[n].value("k", ""), "MOU");
    EXPECT_EQ(moves[n]["d"], Cell(n)) << "move " << n << " lost its cell or its place";
  }

  // The next turn of the player's gives a fresh allowance.
  Turn(kPlayer, kOpponent);
  EXPECT_FALSE(relay_->Move(kPlayer, Cell(9)));
  Turn(kPlayer, kPlayer);
  for (int n = 0; n < kMovesPerTurn; ++n) EXPECT_TRUE(relay_->Move(kPlayer, Cell(n))) << "renewed move " << n;
  EXPECT_FALSE(relay_->Move(kPlayer, Cell(kMovesPerTurn)));
  EXPECT_EQ(Relayed().size(), static_cast<std::size_t>(kMovesPerTurn));
}

// A player back in its match gets the match's state ("MS"): the turn running then is the mover's.
TEST_F(RelayTest, TheMatchStateOnReturnGivesTheTurnRunningNow) {
  const auto state = [&](const std::string& mover) {
    FromReferee(Json{{"t", "send"}, {"u", kPlayer}, {"en", "MS"}, {"d", {{"tos", mover}}}});
  };
  Seat(kPlayer);
  state(kOpponent);
  EXPECT_FALSE(relay_->Move(kPlayer, Cell(0))) << "a move in the opponent's running turn was passed on";
  state(kPlayer);
  for (int n = 0; n < kMovesPerTurn; ++n) EXPECT_TRUE(relay_->Move(kPlayer, Cell(n))) << "move " << n;
  EXPECT_FALSE(relay_->Move(kPlayer, Cell(kMovesPerTurn)));
  EXPECT_EQ(Relayed().size(), static_cast<std::size_t>(kMovesPerTurn));
}

TEST_F(RelayTest, ATurnRenewsTheAllowanceRatherThanAddingToIt) {
  Seat(kPlayer);
  Turn(kPlayer, kPlayer);
  EXPECT_TRUE(relay_->Move(kPlayer, Cell(0)));
  // The referee repeats the turn (the first move was refused): a full allowance, not more.
  Turn(kPlayer, kPlayer);
  for (int n = 0; n < kMovesPerTurn; ++n) EXPECT_TRUE(relay_->Move(kPlayer, Cell(n))) << "move " << n;
  EXPECT_FALSE(relay_->Move(kPlayer, Cell(kMovesPerTurn)));
  EXPECT_EQ(Relayed().size(), static_cast<std::size_t>(kMovesPerTurn + 1));
}

TEST_F(RelayTest, APlayerOfThisNodesOwnMatchesIsNotRelayed) {
  // Never seated by another node: the move is the local lobby's, which has no match for it.
  EXPECT_FALSE(relay_->Move(kPlayer, Cell(0)));
  EXPECT_TRUE(Relayed().empty());
}

// Whatever ends the player's turn or its match takes the moves left: in the next match the
// player has none until that match's referee gives it a turn.
TEST_F(RelayTest, WhatEndsATurnOrAMatchTakesTheMovesLeft) {
  struct Case {
    const char* name;
    std::function<void()> end;
    std::vector<std::string> relayed;  // requests the ending itself relays
  };
  const Case cases[] = {
      {"the opponent's turn", [&] { Turn(kPlayer, kOpponent); }, {}},
      {"the match's result (RST)",
       [&] { FromReferee(Json{{"t", "send"}, {"u", kPlayer}, {"en", "RST"}, {"d", Json::object()}}); }, {}},
      {"the referee closing the match", [&] { FromReferee(Json{{"t", "end"}, {"u", kPlayer}}); }, {}},
      {"the player leaving (BL)", [&] { EXPECT_TRUE(relay_->Leave(kPlayer)); }, {"7 BL"}},
      {"the player's socket closing", [&] { relay_->Disconnected(kPlayer); }, {"7 DC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seat(kPlayer);
    Turn(kPlayer, kPlayer);
    ASSERT_TRUE(relay_->Move(kPlayer, Cell(0)));
    ASSERT_EQ(RelayedKinds(), std::vector<std::string>{"7 MOU"});
    c.end();
    EXPECT_EQ(RelayedKinds(), c.relayed);
    // Seated again (the same match, or the next one on that referee) and no turn given yet.
    Seat(kPlayer);
    EXPECT_FALSE(relay_->Move(kPlayer, Cell(1))) << "moves left over were passed on";
    EXPECT_TRUE(RelayedKinds().empty());
    // Clean slate for the next case.
    FromReferee(Json{{"t", "end"}, {"u", kPlayer}});
    ASSERT_FALSE(relay_->Engaged(kPlayer));
  }
}

TEST_F(RelayTest, TheRefereesNodeDyingTakesTheMatchAndTheMovesLeft) {
  Seat(kPlayer);
  Turn(kPlayer, kPlayer);
  ASSERT_TRUE(relay_->Move(kPlayer, Cell(0)));
  ASSERT_EQ(RelayedKinds(), std::vector<std::string>{"7 MOU"});
  // The referee's node holds no lease here: the next watch of the nodes finds it dead.
  timers_.Advance(server::ClusterNode::kBeat);
  ASSERT_TRUE(sos::test::RunUntil(io_, [&] { return !relay_->Engaged(kPlayer); }, 10s));
  // A node restarted under that id seats the player in a new match; no turn given yet.
  Seat(kPlayer);
  EXPECT_FALSE(relay_->Move(kPlayer, Cell(1))) << "moves left over from the dead node's match were passed on";
}

TEST_F(RelayTest, AnEndFromAnotherNodeLeavesTheMatchAndItsTurnAlone) {
  Seat(kPlayer);
  // Only the referee closes its match.
  ASSERT_FALSE(referee_->Call({"RPUSH", server::ClusterNode::InboxKey(kHere),
                               Json{{"t", "end"}, {"from", "c"}, {"u", kPlayer}}.dump()}).Failed());
  Turn(kPlayer, kPlayer);  // behind it in the inbox
  EXPECT_TRUE(relay_->Engaged(kPlayer));
  EXPECT_TRUE(relay_->Move(kPlayer, Cell(0)));
  EXPECT_EQ(RelayedKinds(), std::vector<std::string>{"7 MOU"});
}

// A node whose commands miss a short deadline when Redis is slow; players' seats are kept a while.
class SlowRelayTest : public RelayTest {
 protected:
  void SetUp() override {
    deadline_ = 200ms;
    config_.rejoin = 30s;
    RelayTest::SetUp();
    server::RedisAddress address;
    address.port = redis_.Port();
    probe_ = std::make_unique<server::RedisClient>(address, 20ms, [](std::function<void()>) {});
  }
  struct Case {
    const char* type;
    std::function<void()> act;
  };
  std::vector<Json> Asked();
  std::unique_ptr<server::RedisClient> probe_;
};

// What the referee's node was sent, once something came (taken out of its inbox).
std::vector<Json> SlowRelayTest::Asked() {
  std::vector<Json> asked;
  EXPECT_TRUE(sos::test::RunUntil(io_, [&] {
    const server::RedisReply item = referee_->Call({"LPOP", server::ClusterNode::InboxKey(kReferee)});
    if (item.IsText()) asked.push_back(Json::parse(item.text, nullptr, false));
    return !asked.empty();
  }, 5s)) << "the referee's node was sent nothing";
  return asked;
}

TEST_F(SlowRelayTest, ASignInWhoseRedisRepliesAreLateStillReachesTheOtherNodes) {
  // The player signs in here; Redis answers this node's command past the deadline, having run it.
  ASSERT_FALSE(referee_->Call({"SADD", server::ClusterNode::NodesKey(), kReferee}).Failed());
  ASSERT_FALSE(referee_->Call({"SET", server::ClusterNode::UserKey(kPlayer), kReferee}).Failed());
  const Case cases[] = {
      // The seat may be kept on the referee's node: the sign-in asks every other node ("back"),
      // and the list of nodes came late.
      {"back", [&] { relay_->SignedIn(kPlayer); }},
      // The user map named the referee's node: its older socket goes, though the map's old value
      // came late.
      {"drop", [&] { relay_->Arrived(kPlayer); }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(clustertest::Slow(node_->Redis(), *probe_)) << c.type;
    c.act();
    const std::vector<Json> asked = Asked();
    ASSERT_FALSE(asked.empty()) << c.type;
    EXPECT_EQ(asked[0], (Json{{"t", c.type}, {"from", kHere}, {"u", kPlayer}})) << c.type;
  }
}

}  // namespace
