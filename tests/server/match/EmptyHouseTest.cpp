// A house that cannot cover a robot's bet: the player waits for a human instead of the store
// being asked again and again, the shortfall is logged once, and money in the house ends it.

#include <gtest/gtest.h>

#include "support/LobbyHarness.hpp"

namespace {

using namespace matchtest;
using Level = server::MatchPorts::LogLevel;

server::MatchRules NoRobotWait() {
  server::MatchRules rules;
  rules.robotWait = std::chrono::milliseconds(0);
  return rules;
}

class EmptyHouse : public LobbyTest {
 protected:
  EmptyHouse() : LobbyTest(NoRobotWait()) {}
  std::size_t Lines(Level level, std::string_view part) const {
    std::size_t n = 0;
    for (const auto& [l, line] : ports.logs) n += l == level && line.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
};

TEST_F(EmptyHouse, ThePlayerWaitsForAHumanWithoutAStormOfEscrows) {
  ports.house = 0;
  ASSERT_EQ(Join(Human("a"), 100), server::LobbyVerdict::Taken);
  timers.Advance(25s);
  EXPECT_EQ(ports.escrows.size(), 1u) << "one try, not a loop";
  EXPECT_TRUE(lobby.Queued("a")) << "still waiting, on the match panel";
  EXPECT_EQ(ports.EventsTo("a"), (std::vector<std::string>{"WRR"})) << "nothing the client would misread";
  EXPECT_TRUE(lobby.Stats().houseShort);
  EXPECT_EQ(lobby.Stats().houseShortfalls, 1u);

  timers.Advance(10min);
  EXPECT_LE(ports.escrows.size(), 1u + 10u * 2u) << "a robot is tried again only every 30 s";
  EXPECT_EQ(Lines(Level::Warning, "the house cannot cover"), 1u) << "logged once for the whole shortfall";
  EXPECT_EQ(Lines(Level::Warning, "escrow failed"), 0u);

  // A human comes: the two are paired at once.
  ASSERT_EQ(Join(Human("b"), 100), server::LobbyVerdict::Taken);
  timers.RunDue();
  EXPECT_TRUE(lobby.InMatch("a"));
  EXPECT_TRUE(lobby.InMatch("b"));
}

TEST_F(EmptyHouse, AGrantToTheHouseEndsItAndRobotsSitAgain) {
  ports.house = 50;
  Join(Human("a"), 500);
  timers.Advance(1s);
  Join(Human("b"), 100);
  timers.Advance(1s);
  ASSERT_TRUE(lobby.Stats().houseShort);
  EXPECT_EQ(lobby.Stats().houseShortfalls, 2u);
  EXPECT_EQ(Lines(Level::Warning, "the house cannot cover"), 1u) << "one line for the shortfall, in any room";
  ports.house = 100000;  // the operator's grant
  timers.Advance(28s);   // a's next try, 30 s after the first
  EXPECT_TRUE(lobby.InMatch("a"));
  timers.RunDue();
  EXPECT_TRUE(lobby.InMatch("b")) << "a house that covers 500 covers 100: b's wait is the usual one again";
  EXPECT_FALSE(lobby.Stats().houseShort);
  EXPECT_EQ(Lines(Level::Info, "covers robots' bets again"), 1u);
  // And the next player to wait gets a robot at once.
  Join(Human("c"), 100);
  timers.RunDue();
  EXPECT_TRUE(lobby.InMatch("c"));
  EXPECT_EQ(lobby.Stats().robotMatchesStarted, 3u);
}

}  // namespace
