// A match's "RST" goes out only once its settlement is safe: committed by the store, or, while
// the store is out or slow, held on disk for the next start. A crash after any "RST" therefore
// never takes back what a player was told.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/LobbyHarness.hpp"

namespace {

using namespace matchtest;
using Level = server::MatchPorts::LogLevel;

using ResultDurability = LobbyTest;

// Where in the record of sent messages the first "RST" to `user` is; sent.size() when none.
std::size_t RstAt(const FakePorts& ports, const std::string& user) {
  for (std::size_t i = 0; i < ports.sent.size(); ++i) {
    if (ports.sent[i].user == user && ports.sent[i].event == "RST") return i;
  }
  return ports.sent.size();
}

TEST_F(ResultDurability, TheResultIsAnnouncedOnlyAfterTheStoreCommittedIt) {
  StartMatch();
  BothMove();
  lobby.Leave("alice");
  ASSERT_EQ(ports.settlements.size(), 1u) << "the settlement is on its way";
  EXPECT_EQ(ports.Last("bob", "RST"), nullptr) << "not before the store answered";
  timers.RunDue();
  EXPECT_EQ(ports.Last("bob", "RST")["wincoins"], 180);
  EXPECT_EQ(ports.wallet["bob"], 1080) << "paid when told";
  EXPECT_TRUE(ports.held.empty()) << "nothing held when the store works";
}

// While the store is out every ended match is held on disk before its "RST"; once the store
// takes it, its record is released. A void needs no record (a restart voids what is left).
TEST_F(ResultDurability, DuringAnOutageTheResultIsHeldOnDiskBeforeItIsAnnounced) {
  struct Case {
    const char* name;
    bool bothMove;
    server::SettlementKind kind;
    bool held;
  };
  const Case cases[] = {
      {"a win", true, server::SettlementKind::Win, true},
      {"a void (left before both moved)", false, server::SettlementKind::Void, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string a = "a" + std::to_string(n);
    const std::string b = "b" + std::to_string(n);
    ++n;
    StartMatch(a, b);
    if (c.bothMove) BothMove(a);
    ports.settlementsDown = true;
    ports.held.clear();
    ports.released.clear();
    lobby.Leave(a);
    timers.RunDue();
    const std::string matchId = ports.settlements.back().matchId;
    EXPECT_EQ(ports.settlements.back().kind, c.kind);
    ASSERT_NE(RstAt(ports, b), ports.sent.size()) << "the result is announced during the outage";
    EXPECT_EQ(ports.held, c.held ? std::vector<std::string>{matchId} : std::vector<std::string>{});
    ports.settlementsDown = false;
    timers.Advance(2s);
    EXPECT_EQ(ports.released, ports.held) << "released once the store took it";
    EXPECT_EQ(ports.wallet[a], c.held ? 900 : 1000);
  }
  EXPECT_EQ(lobby.Stats().resultsHeld, 1u);
}

TEST_F(ResultDurability, TheRecordIsWrittenBeforeTheRstIsSent) {
  StartMatch();
  BothMove();
  ports.settlementsDown = true;
  lobby.Disconnected("bob");
  timers.RunDue();
  ASSERT_EQ(ports.held.size(), 1u);
  EXPECT_LE(ports.sentAtHold.front(), RstAt(ports, "alice")) << "when the record was written, no \"RST\" had gone out";
  EXPECT_EQ(ports.Last("alice", "RST")["type"], "disconnect");
}

// A store that is only slow must not keep players from their result: after a short wait the
// result is held on disk and announced, and the late commit releases it. No payout twice.
TEST_F(ResultDurability, ASlowStoreHoldsTheResultAndAnnouncesItWithinTwoSeconds) {
  StartMatch();
  BothMove();
  ports.settlementsSlow = true;
  lobby.Leave("bob");
  timers.Advance(1900ms);
  EXPECT_EQ(ports.Last("alice", "RST"), nullptr);
  timers.Advance(100ms);
  EXPECT_EQ(ports.Last("alice", "RST")["win"]["_id"], "alice");
  EXPECT_EQ(ports.held.size(), 1u);
  EXPECT_TRUE(ports.Logged(Level::Warning, "has not settled it in time"));
  ports.settlementsSlow = false;
  timers.Advance(200ms);
  EXPECT_EQ(ports.released, ports.held);
  EXPECT_EQ(ports.settlements.size(), 1u) << "the one settlement went through; nothing sent twice";
  EXPECT_EQ(std::count_if(ports.sent.begin(), ports.sent.end(), [](const Sent& s) { return s.event == "RST"; }), 1);
  EXPECT_EQ(ports.wallet["alice"], 1080);
}

// A disk that refuses the record too still ends the match for the players: they are told, the
// result waits in memory for the store, and the operator reads why in the log.
TEST_F(ResultDurability, AResultThatCannotBeHeldIsStillAnnouncedAndLogged) {
  StartMatch();
  BothMove();
  ports.settlementsDown = true;
  ports.holdWorks = false;
  lobby.Leave("alice");
  timers.RunDue();
  EXPECT_EQ(ports.Last("bob", "RST")["wincoins"], 180);
  EXPECT_TRUE(ports.Logged(Level::Error, "could not be held on disk"));
  EXPECT_EQ(lobby.Stats().resultsHeld, 0u);
  ports.settlementsDown = false;
  timers.Advance(2s);
  EXPECT_EQ(ports.wallet["bob"], 1080);
  EXPECT_TRUE(ports.released.empty()) << "nothing on disk to release";
}

}  // namespace
