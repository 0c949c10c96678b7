#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "server/match/Lobby.hpp"
#include "server/match/MatchRules.hpp"
#include "server/match/SimulatedTimers.hpp"
#include "support/ClientShapes.hpp"
#include "support/FakePorts.hpp"

namespace matchtest {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

// A lobby on a simulated clock with recording ports. Every message the lobby sends during a test
// is checked against the client's shapes when the test ends.
class LobbyTest : public testing::Test {
 protected:
  explicit LobbyTest(server::MatchRules rules = {}) : rules_(std::move(rules)) {}

  void TearDown() override {
    for (const Sent& s : ports.sent) {
      EXPECT_EQ(ShapeProblem(s.event, s.data), "") << s.event << " to " << s.user << ": " << s.data.dump();
    }
  }

  // A signed-in human with 1000 coins.
  server::MatchPlayer Human(const std::string& id, std::int64_t coins = 1000) {
    ports.wallet[id] = coins;
    return server::MatchPlayer{id, "Name " + id, "3", "socket-" + id, false, coins};
  }

  // "BTC" accepted, then "WR" as the client sends it.
  server::LobbyVerdict Join(const server::MatchPlayer& player, std::int64_t bet) {
    lobby.BetAccepted(player.id, bet);
    return lobby.WaitForRoom(player, WrData(bet));
  }
  Json WrData(std::int64_t bet) const {
    return Json{{"coins", bet}, {"boardSize", rules_.BoardSizeText()}};
  }

  // Two humans paired, their escrow done, the lead-in over: the first turn has begun.
  void StartMatch(const std::string& a = "alice", const std::string& b = "bob", std::int64_t bet = 100) {
    ASSERT_EQ(Join(Human(a), bet), server::LobbyVerdict::Taken);
    ASSERT_EQ(Join(Human(b), bet), server::LobbyVerdict::Taken);
    timers.RunDue();
    ASSERT_TRUE(lobby.InMatch(a));
    timers.Advance(rules_.leadIn + rules_.leadInSlack);
    ASSERT_FALSE(ports.Last(a, "TST").is_null());
  }

  // Each player makes a move that scores nothing (so that the match counts); the first mover
  // is to move again.
  void BothMove(const std::string& watcher = "alice") {
    ASSERT_EQ(lobby.Move(Mover(watcher), Mou("[0,0]", "O")), server::LobbyVerdict::Taken);
    ASSERT_EQ(lobby.Move(Mover(watcher), Mou("[6,6]", "O")), server::LobbyVerdict::Taken);
  }

  // A cell no "MOUR" to `watcher` has filled yet, as "MOU" writes it.
  std::string FreeCell(const std::string& watcher) const {
    for (int y = 0; y < rules_.boardSide; ++y) {
      for (int x = 0; x < rules_.boardSide; ++x) {
        const Json cell = Json{x, y};
        bool filled = false;
        for (const Sent& s : ports.To(watcher)) filled = filled || (s.event == "MOUR" && s.data["cellIndex"] == cell);
        if (!filled) return "[" + std::to_string(x) + "," + std::to_string(y) + "]";
      }
    }
    return "";
  }

  // Whose turn the last "TST" to `watcher` named.
  std::string Mover(const std::string& watcher = "alice") const {
    const Json tst = ports.Last(watcher, "TST");
    return tst.is_null() ? "" : tst["tos"].get<std::string>();
  }
  static Json Mou(const std::string& cell, const std::string& letter) {
    return Json{{"cellIndex", cell}, {"cellType", letter}};
  }
  // The current mover writes `letter` at `cell`.
  server::LobbyVerdict Play(const std::string& cell, const std::string& letter) {
    return lobby.Move(Mover(), Mou(cell, letter));
  }

  server::MatchRules rules_;
  server::SimulatedTimers timers;
  FakePorts ports{timers};
  server::Lobby lobby{rules_, ports, timers, 7};
};

}  // namespace matchtest
