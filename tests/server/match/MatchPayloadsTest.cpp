/*
 * Pins the JSON the server sends during a match to exact text, key order included, and checks the
 * shape checker the match tests rely on. Payload builders are called directly with two fixed
 * players, with no lobby or clock involved. Comparing dumps instead of parsed values makes a
 * reordered key or a changed number format fail here.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "rules/Board.hpp"
#include "rules/LineSearch.hpp"
#include "server/match/MatchPayloads.hpp"
#include "support/ClientShapes.hpp"

namespace {

using namespace std::chrono_literals;
using server::MatchPlayer;
namespace payload = server::payload;

// The fields are id, name, picture, socket id, robot flag and coins, as the dump in the first test
// shows.
const MatchPlayer kAlice{"u-alice", "Alice", "7", "sock-a", false, 900};
const MatchPlayer kRobot{"r-1", "Meera", "12", "robot-sock", true, 4900};

TEST(MatchPayloads, MatchDetailsForOneReceiverByteExact) {
  EXPECT_EQ(payload::MatchDetails(kAlice, kRobot, 100, "r-1", 7).dump(),
            R"({"userInfo":{"_id":"u-alice","un":"Alice","pp":"7","socketid":"sock-a","is_robot":false,)"
            R"("coins":900,"btc":100,"mv":"","soscnt":0,"tut":0},)"
            R"("compInfo":{"_id":"r-1","un":"Meera","pp":"12","socketid":"robot-sock","is_robot":true,)"
            R"("coins":4900,"btc":100,"mv":"","soscnt":0,"tut":0},"tos":"r-1","boardsize":7})");
}

TEST(MatchPayloads, NumbersStayWithinTheClientsIntegers) {
  MatchPlayer rich = kAlice;
  // Five thousand million does not fit a signed 32-bit integer, so the payload carries 2147483647,
  // the largest one, instead of a wrapped value.
  rich.coins = 5'000'000'000;
  EXPECT_EQ(payload::PlayerInfo(rich, 100)["coins"], 2147483647);
  EXPECT_EQ(payload::Result(kAlice, 0, kRobot, 0, 9'000'000'000, "win")["wincoins"], 2147483647);
}

TEST(MatchPayloads, TurnMessagesByteExact) {
  EXPECT_EQ(payload::GameStart(10s).dump(), R"({"timer":10})");
  // The start timer is cut to whole seconds, 7.5 to 7, while the turn timer below keeps its
  // fraction and still prints a whole 10 without a decimal point.
  EXPECT_EQ(payload::GameStart(7500ms).dump(), R"({"timer":7})");
  EXPECT_EQ(payload::TurnStart("u-alice", 10s).dump(), R"({"tos":"u-alice","timer":10})");
  EXPECT_EQ(payload::TurnStart("u-alice", 7500ms).dump(), R"({"tos":"u-alice","timer":7.5})");
  EXPECT_EQ(payload::TurnTimedOut("u-alice").dump(), R"({"tos":"u-alice"})");
}

TEST(MatchPayloads, MoveResultCarriesAllSixKeysWithOrWithoutLines) {
  rules::Board board;
  board.Place({1, 1}, rules::Letter::S, rules::Seat::PlayerOne);
  board.Place({3, 3}, rules::Letter::S, rules::Seat::PlayerTwo);
  board.Place({1, 3}, rules::Letter::S, rules::Seat::PlayerOne);
  board.Place({3, 1}, rules::Letter::S, rules::Seat::PlayerTwo);
  // The O lands in the middle of four S, so it closes both diagonals at once.
  board.Place({2, 2}, rules::Letter::O, rules::Seat::PlayerOne);
  // The 3 is the mover's total handed in by the caller; it is not counted from the two lines found
  // here.
  EXPECT_EQ(payload::MoveResult({2, 2}, rules::Letter::O, rules::FindLines(board, {2, 2}), 3, "u-alice").dump(),
            R"({"cellIndex":[2,2],"cellType":"O","issosoccure":true,"SOSDict":[)"
            R"({"sosDir":[1,1],"oCellcubeindex":[2,2]},{"sosDir":[-1,1],"oCellcubeindex":[2,2]}],)"
            R"("soscnt":3,"tos":"u-alice"})");
  // Without lines the list is still sent, as an empty array.
  EXPECT_EQ(payload::MoveResult({6, 0}, rules::Letter::S, {}, 0, "r-1").dump(),
            R"({"cellIndex":[6,0],"cellType":"S","issosoccure":false,"SOSDict":[],"soscnt":0,"tos":"r-1"})");
}

TEST(MatchPayloads, ResultByteExact) {
  // The first player passed is the winner, and the coins and type go out as given.
  EXPECT_EQ(payload::Result(kAlice, 4, kRobot, 2, 180, "time_out").dump(),
            R"({"win":{"_id":"u-alice","un":"Alice","pp":"7","soscnt":4},)"
            R"("lose":{"_id":"r-1","un":"Meera","pp":"12","soscnt":2},"wincoins":180,"type":"time_out"})");
}

// The shape checker the match tests run over every message is itself checked here: it must catch
// the faults the client fails on.
TEST(ClientShapes, CatchExtraMissingAndReorderedKeys) {
  using Json = nlohmann::ordered_json;
  EXPECT_EQ(matchtest::ShapeProblem("RST", payload::Result(kAlice, 1, kRobot, 0, 180, "win")), "");
  Json extra = payload::Result(kAlice, 1, kRobot, 0, 180, "win");
  extra["win"]["coins"] = 5;
  EXPECT_NE(matchtest::ShapeProblem("RST", extra), "");
  Json pd = payload::MatchDetails(kAlice, kRobot, 100, "r-1", 7);
  EXPECT_EQ(matchtest::ShapeProblem("PD", pd), "");
  pd["userInfo"].erase("tut");
  EXPECT_NE(matchtest::ShapeProblem("PD", pd), "");
  // The right keys in the wrong order: a turn start has "tos" before "timer".
  EXPECT_NE(matchtest::ShapeProblem("TST", Json{{"timer", 10}, {"tos", "a"}}), "");
  EXPECT_NE(matchtest::ShapeProblem("GST", Json{{"timer", 5.5}}), "");
  // The client sends its cell as text, but the server's answer has to hold an array.
  EXPECT_NE(matchtest::ShapeProblem("MOUR", Json{{"cellIndex", "[1,1]"}}), "");
}

}  // namespace
