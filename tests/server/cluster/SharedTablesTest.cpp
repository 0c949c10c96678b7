// Private tables over a real redis-server, seen from two nodes: a code opened on one node is
// taken through the other, once however many try it at the same moment, and ends everywhere.

#include <gtest/gtest.h>

#include <set>

#include "TwoNodes.hpp"

namespace {

using namespace clustertest;
using server::LobbyVerdict;
using server::PrivateTables;
using Json = nlohmann::ordered_json;

class SharedTablesTest : public SharedQueueTest {
 protected:
  // Both nodes hold their lease (a node's codes are good only while it lives).
  void SetUp() override {
    SharedQueueTest::SetUp();
    for (const char* id : {"a", "b"}) redis_.Ask("SET " + server::ClusterNode::LeaseKey(id) + " " + id);
  }
  // Opens a table on `side` and gives its code once the node has stored it.
  std::string Open(Side& side, const server::MatchPlayer& creator, std::int64_t bet) {
    EXPECT_EQ(side.lobby.OpenTable(creator, Json{{"coins", bet}}), LobbyVerdict::Taken);
    Settle();
    const Json ftr = side.ports.Last(creator.id, "FTR");
    return ftr.is_null() ? "" : ftr["code"].get<std::string>();
  }
  LobbyVerdict Try(Side& side, const server::MatchPlayer& joiner, const std::string& code) {
    return side.lobby.JoinTable(joiner, Json{{"code", code}});
  }
  static std::string Why(const Side& side, const std::string& user) {
    const Json fx = side.ports.Last(user, "FX");
    return fx.is_null() ? "" : fx["why"].get<std::string>();
  }
  static server::MatchPlayer Poor(int n) {
    server::MatchPlayer player = Player(n);
    player.coins = 10;
    return player;
  }
};

TEST_F(SharedTablesTest, ACodeOpenedOnOneNodeIsTakenThroughAnotherWhichPairsAndReferees) {
  const std::string code = Open(*a_, Player(1), 500);
  ASSERT_EQ(code.size(), PrivateTables::kCodeLength);
  EXPECT_EQ(redis_.Ask("SCARD sos:friendcodes:a"), ":1\r\n");

  // Refused without taking it: one's own code through another node, a bet not covered.
  ASSERT_EQ(Try(*b_, Player(1), code), LobbyVerdict::Taken);  // the answer is on its way
  ASSERT_EQ(Try(*b_, Poor(3), code), LobbyVerdict::Taken);
  Settle();
  EXPECT_EQ(Why(*b_, "1"), "own");
  EXPECT_FALSE(b_->ports.Last("3", "OUC").is_null());

  ASSERT_EQ(Try(*b_, Player(2), code), LobbyVerdict::Taken);
  // A try waiting for its answer: the joiner is busy meanwhile.
  EXPECT_EQ(Try(*b_, Player(2), code), LobbyVerdict::Ignored);
  EXPECT_EQ(Why(*b_, "2"), "busy");
  Settle();
  EXPECT_EQ(b_->ports.Last("2", "FJR"), (Json{{"code", code}, {"coins", 500}}));
  ASSERT_EQ(b_->ports.escrows.size(), 1u) << "the joiner's node pairs";
  EXPECT_TRUE(a_->ports.escrows.empty());
  EXPECT_EQ(b_->ports.escrows[0].bet, 500);
  const std::set<std::string> seated{b_->ports.escrows[0].stakes[0].user, b_->ports.escrows[0].stakes[1].user};
  EXPECT_EQ(seated, (std::set<std::string>{"1", "2"}));
  ASSERT_EQ(b_->remoteSeats.size(), 1u);
  EXPECT_EQ(b_->remoteSeats[0], (std::array<std::string, 3>{"1", "a", code}));

  // The creator's node hears of the seat: its table is gone, and no pairing is to be left.
  EXPECT_FALSE(a_->lobby.TableSeated("1", code));
  EXPECT_EQ(a_->lobby.CancelTable("1"), LobbyVerdict::Ignored);
  EXPECT_EQ(redis_.Ask("SCARD sos:friendcodes:a"), ":0\r\n");
  // Good once, through either node.
  for (Side* side : {a_.get(), b_.get()}) {
    ASSERT_EQ(Try(*side, Player(4), code), LobbyVerdict::Taken);
    Settle();
    EXPECT_EQ(Why(*side, "4"), "taken");
  }
  EXPECT_EQ(Escrows(), 1u);
}

TEST_F(SharedTablesTest, TwoFriendsTryingOneCodeAtOnceThroughTwoNodesTakeItOnce) {
  for (int round = 0; round < 10; ++round) {
    const int creator = 100 + 3 * round;
    const std::string code = Open(*a_, Player(creator), 100);
    ASSERT_FALSE(code.empty());
    const std::size_t before = Escrows();
    ASSERT_EQ(Try(*a_, Player(creator + 1), code), LobbyVerdict::Taken);
    ASSERT_EQ(Try(*b_, Player(creator + 2), code), LobbyVerdict::Taken);
    Settle();
    ASSERT_EQ(Escrows(), before + 1) << "round " << round;
    const bool first = !a_->ports.Last(std::to_string(creator + 1), "FJR").is_null();
    const bool second = !b_->ports.Last(std::to_string(creator + 2), "FJR").is_null();
    EXPECT_NE(first, second) << "round " << round;
    EXPECT_EQ(first ? Why(*b_, std::to_string(creator + 2)) : Why(*a_, std::to_string(creator + 1)), "taken");
  }
}

TEST_F(SharedTablesTest, ACodeEndedOnItsNodeIsRefusedThroughAnotherSayingWhy) {
  struct Case {
    const char* name;
    std::function<void()> end;
    const char* why;
    bool creatorTold;
  };
  const Case cases[] = {
      {"cancel", [&] { a_->lobby.CancelTable("1"); }, "cancelled", true},
      // The creator's node ends it at its time, by its clock.
      {"expiry", [&] { timers_.Advance(PrivateTables::kCodeLife); }, "expired", true},
      // The node died: whichever node clears up after it ends its codes; a try before that finds
      // its lease gone.
      {"node cleared", [&] { b_->tables.Purge("a"); }, "cancelled", false},
      {"lease gone", [&] { redis_.Ask("DEL " + server::ClusterNode::LeaseKey("a")); }, "cancelled", false},
  };
  for (const Case& c : cases) {
    a_->ports.sent.clear();
    const std::string code = Open(*a_, Player(1), 100);
    ASSERT_FALSE(code.empty()) << c.name;
    timers_.Advance(PrivateTables::kCodeLife - 1ms);
    c.end();
    Settle();
    EXPECT_EQ(Why(*a_, "1"), c.creatorTold ? c.why : "") << c.name;
    ASSERT_EQ(Try(*b_, Player(2), code), LobbyVerdict::Taken) << c.name;
    Settle();
    EXPECT_EQ(Why(*b_, "2"), c.why) << c.name;
    EXPECT_EQ(redis_.Ask("SCARD sos:friendcodes:a"), ":0\r\n") << c.name;
    a_->lobby.CancelTable("1");  // the dead node's table, had it lived on
    redis_.Ask("SET " + server::ClusterNode::LeaseKey("a") + " a");
    Settle();
  }
  EXPECT_EQ(Escrows(), 0u);
}

TEST_F(SharedTablesTest, ACancelCrossingATakeOnAnotherNodeLeavesThePairingItLost) {
  int taken = 0;
  for (int round = 0; round < 10; ++round) {
    const int creator = 200 + 2 * round;
    const std::string user = std::to_string(creator);
    const std::string code = Open(*a_, Player(creator), 100);
    ASSERT_FALSE(code.empty());
    const std::size_t before = b_->ports.escrows.size();
    ASSERT_EQ(Try(*b_, Player(creator + 1), code), LobbyVerdict::Taken);
    ASSERT_EQ(a_->lobby.CancelTable(user), LobbyVerdict::Taken);
    Settle();
    EXPECT_EQ(Why(*a_, user), "cancelled") << "a cancel is answered, won or lost";
    if (b_->ports.escrows.size() > before) {
      // Taken first: when the seat comes, the creator's node leaves that pairing.
      ++taken;
      EXPECT_TRUE(a_->lobby.TableSeated(user, code)) << "round " << round;
    } else {
      EXPECT_EQ(Why(*b_, std::to_string(creator + 1)), "cancelled") << "round " << round;
      EXPECT_FALSE(a_->lobby.TableSeated(user, code)) << "round " << round;
    }
  }
  RecordProperty("takenFirst", taken);
}

TEST_F(SharedTablesTest, ACancelIsAnsweredOnlyOnceTheCodeHasEndedForEveryNode) {
  const std::string code = Open(*a_, Player(1), 100);
  ASSERT_FALSE(code.empty());
  // Redis holds every script (a slow Redis): the node's end of the code waits there.
  ASSERT_EQ(redis_.Ask("CLIENT PAUSE 20000 WRITE"), "+OK\r\n");
  ASSERT_EQ(a_->lobby.CancelTable("1"), LobbyVerdict::Taken);
  io_.poll();
  io_.restart();
  const std::string state = redis_.Ask("HGET " + server::SharedTables::TableKey(code) + " state");
  ASSERT_EQ(redis_.Ask("CLIENT UNPAUSE"), "+OK\r\n");
  EXPECT_EQ(state, "$4\r\nopen\r\n");
  EXPECT_EQ(Why(*a_, "1"), "") << "told cancelled while the code could still be taken on another node";
  Settle();
  EXPECT_EQ(Why(*a_, "1"), "cancelled");
  // The friend who tries it once told it is cancelled is refused so.
  ASSERT_EQ(Try(*b_, Player(2), code), LobbyVerdict::Taken);
  Settle();
  EXPECT_EQ(Why(*b_, "2"), "cancelled");
  EXPECT_EQ(Escrows(), 0u);
}

TEST_F(SharedTablesTest, ATryWhoseReplyComesPastTheDeadlineIsAskedAgainAndSeatsTheFriendOnce) {
  // Redis keeps the node's try past its deadline, dropping it or running it late: the try asked
  // again seats the friend either way, and once.
  int round = 0;
  for (const Late& c : LateCases()) {
    redis_.Ask("SET " + server::ClusterNode::LeaseKey("c") + " c");
    SlowSide slowSide(*this, "c");
    Side& slow = slowSide.side;
    const int creator = 300 + 3 * round++;
    const std::string code = Open(*a_, Player(creator), 100);
    ASSERT_FALSE(code.empty()) << c.name;

    c.slow(slow);
    ASSERT_EQ(Try(slow, Player(creator + 1), code), LobbyVerdict::Taken) << c.name;
    ASSERT_TRUE(KeptLate(slowSide, c));
    Answered(slow, server::SharedTables::kAttempts);
    const std::string joiner = std::to_string(creator + 1);
    EXPECT_EQ(slow.ports.Last(joiner, "FJR"), (Json{{"code", code}, {"coins", 100}}))
        << c.name << ": " << Why(slow, joiner);
    EXPECT_EQ(slow.ports.escrows.size(), 1u) << c.name;
    EXPECT_EQ(slow.remoteSeats.size(), 1u) << c.name;
    ASSERT_EQ(Try(*b_, Player(creator + 2), code), LobbyVerdict::Taken) << c.name;
    Settle();
    EXPECT_EQ(Why(*b_, std::to_string(creator + 2)), "taken") << c.name;
    EXPECT_EQ(Escrows(), 0u) << c.name;
  }
}

TEST_F(SharedTablesTest, AFriendWhoLeftWhileTheirTryWasAnsweredIsSeatedAndTheMatchUndone) {
  const std::string code = Open(*a_, Player(1), 100);
  ASSERT_FALSE(code.empty());
  for (const char* user : {"1", "2"}) b_->ports.wallet[user] = 5000;
  ASSERT_EQ(Try(*b_, Player(2), code), LobbyVerdict::Taken);
  b_->lobby.Disconnected("2");
  Settle();
  // The code is spent and the pairing made, then left: nobody plays, nothing is kept.
  ASSERT_EQ(b_->ports.escrows.size(), 1u);
  timers_.RunDue();
  EXPECT_TRUE(b_->ports.Last("1", "PD").is_null()) << "a match started";
  EXPECT_EQ(Why(*b_, "1"), "failed") << "the creator does not hear the table is gone";
  ASSERT_EQ(b_->ports.settlements.size(), 1u);
  EXPECT_EQ(b_->ports.settlements[0].kind, server::SettlementKind::Void);
  EXPECT_EQ(b_->ports.wallet["1"], 5000);
  EXPECT_EQ(b_->ports.wallet["2"], 5000);
  EXPECT_FALSE(b_->lobby.InMatch("1") || b_->lobby.InMatch("2"));
}

}  // namespace
