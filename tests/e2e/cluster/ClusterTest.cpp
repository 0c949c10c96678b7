// A cluster of three sos-server nodes on one Redis and one store, behind haproxy: players on
// different nodes meet in one match, a crowd spread over the nodes is paired once each, and a node
// killed mid-load has its matches refunded once (and its private tables ended) while the others
// play on.

#include <csignal>
#include <map>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "ClusterWorld.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

class ClusterTest : public ClusterWorld {};

TEST_F(ClusterTest, TwoPlayersOnDifferentNodesPlayWholeMatches) {
  // Played to the end of the board, not lost on time or by a disconnect. A slow machine may need
  // more than one round for a whole board; the same two bots come back each round.
  auto whole = [&] {
    std::size_t count = 0;
    for (int node = 0; node < kNodes; ++node) {
      count += LogLines(node, " ended (win)").size() + LogLines(node, " ended (tie)").size();
    }
    return count;
  };
  for (int round = 0; round < 5 && whole() == 0; ++round) {
    const sos::bench::GameLoadResult result = Load(2, 3s, "pair");
    // Round robin puts the two bots on two nodes: one referees, the other relays its player.
    EXPECT_EQ(result.errors, 0u) << result.firstError << NodeTroubles();
    EXPECT_GT(result.moves, 0u);
  }
  EXPECT_GE(whole(), 1u) << "no match was played to its end";
  std::uint64_t relayed = 0;
  std::uint64_t delivered = 0;
  for (int node = 0; node < kNodes; ++node) {
    relayed += Counter(node, "sos_cluster_requests_relayed_total");
    delivered += Counter(node, "sos_cluster_messages_delivered_total");
  }
  EXPECT_GT(relayed, 0u) << "no move crossed from one node to another";
  EXPECT_GT(delivered, 0u) << "no referee message crossed back";
  ExpectLedgerSettled();
}

TEST_F(ClusterTest, AdminPushesReachAUserOnAnotherNode) {
  // A player straight on the third node; the operator works on the first.
  RawPlayer player(Node(2).Url(), "push-1");
  ASSERT_TRUE(player.SignedIn());

  // A grant on the first node: "UC" with the new balance on the third node's socket.
  const auto [granted, grantText] = Admin(0, {"grant", player.UserId(), "7", "cluster test"});
  ASSERT_EQ(granted, 0) << grantText;
  ASSERT_TRUE(player.WaitFor("UC", 10s)) << "no \"UC\" crossed over";
  EXPECT_EQ((*player.Last("UC"))["coins"], 1000000007);

  // A maintenance notice announced on the first node reaches every socket of the others.
  const auto [announced, noticeText] = Admin(0, {"maintenance", "600", "60", "300", "a short pause"});
  ASSERT_EQ(announced, 0) << noticeText;
  EXPECT_TRUE(player.WaitFor("MMN", 10s)) << "no \"MMN\" crossed over";
  Admin(0, {"maintenance", "cancel"});
}

TEST_F(ClusterTest, MaintenanceSetOnOneNodeClosesEveryNodesLobbyAndShowsOnEveryNode) {
  // Players straight on the second and third nodes; the operator works on the first.
  RawPlayer second(Node(1).Url(), "maint-1");
  RawPlayer third(Node(2).Url(), "maint-2");
  ASSERT_TRUE(second.SignedIn() && third.SignedIn());

  // Announced: each node's sockets get the notice with its own text.
  auto [code, out] = Admin(0, {"maintenance", "600", "60", "--notice-text", "Closing in", "--screen-text", "Open in"});
  ASSERT_EQ(code, 0) << out;
  for (RawPlayer* p : {&second, &third}) {
    ASSERT_TRUE(p->WaitFor("MMN", 10s)) << "no \"MMN\" on another node";
    EXPECT_EQ((*p->Last("MMN"))["text"], "Closing in");
  }

  // Started now: the maintenance screen on every node, and every node's lobby closed.
  std::tie(code, out) = Admin(0, {"maintenance", "0", "60", "--notice-text", "Closing in", "--screen-text", "Open in"});
  ASSERT_EQ(code, 0) << out;
  for (RawPlayer* p : {&second, &third}) {
    ASSERT_TRUE(p->WaitFor("MM", 10s)) << "no \"MM\" on another node";
    EXPECT_EQ((*p->Last("MM"))["text"], "Open in");
    const std::size_t screens = p->Count("MM");
    p->Send("BTC", {{"coins", "100"}});
    ASSERT_TRUE(p->WaitForCount("MM", screens + 1, 10s)) << "a bet on another node was not answered \"MM\"";
    EXPECT_EQ(p->Count("BTCR"), 0u);
    // And "CONFIG" there reports it.
    EXPECT_TRUE(p->ConfigUntil([](const nlohmann::ordered_json& config) { return config.value("MM", false); }, 1s));
  }
  const auto [shown, window] = Admin(1, {"maintenance", "show"});
  EXPECT_NE(window.find("\"running\""), std::string::npos) << window;

  // Cancelled on the third node: every lobby opens again.
  std::tie(code, out) = Admin(2, {"maintenance", "cancel"});
  ASSERT_EQ(code, 0) << out;
  ASSERT_TRUE(second.ConfigUntil([](const nlohmann::ordered_json& config) { return !config.value("MM", true); }, 10s));
  second.Send("BTC", {{"coins", "100"}});
  EXPECT_TRUE(second.WaitFor("BTCR", 10s)) << "the lobby did not open again";
}

TEST_F(ClusterTest, ALaterSignInOnAnotherNodeDropsTheOlderSocket) {
  RawPlayer older(Node(0).Url(), "twice-1");
  ASSERT_TRUE(older.SignedIn());
  RawPlayer later(Node(1).Url(), "twice-1");
  ASSERT_TRUE(later.SignedIn());
  EXPECT_EQ(later.UserId(), older.UserId());

  // The later sign-in wins: the older socket is dropped, the later one serves the user.
  EXPECT_TRUE(older.WaitClosed(10s)) << "two live sessions of one user";
  later.Send("LB", nlohmann::ordered_json::array({""}));
  EXPECT_TRUE(later.WaitFor("LBR", 10s));
  const auto [granted, grantText] = Admin(2, {"grant", later.UserId(), "5", "cluster test"});
  ASSERT_EQ(granted, 0) << grantText;
  EXPECT_TRUE(later.WaitFor("UC", 10s)) << "pushes no longer reach the user";

  // Back on the first node: that one wins, the second node's socket goes.
  RawPlayer again(Node(0).Url(), "twice-1");
  ASSERT_TRUE(again.SignedIn());
  EXPECT_TRUE(later.WaitClosed(10s));
  again.Send("LB", nlohmann::ordered_json::array({""}));
  EXPECT_TRUE(again.WaitFor("LBR", 10s));
}

// Seats kept 30 s for a player whose connection drops.
class ClusterRejoinTest : public ClusterWorld {
 protected:
  ClusterRejoinTest() { configPatch_ = {{"rejoinSeconds", 30}}; }
};

TEST_F(ClusterRejoinTest, APlayerComesBackThroughAThirdNodeAndPlaysOn) {
  const nlohmann::ordered_json room{{"coins", 100}, {"boardSize", "[7,7]"}};
  auto alice = std::make_unique<RawPlayer>(Node(0).Url(), "rejoin-alice");
  RawPlayer bob(Node(1).Url(), "rejoin-bob");
  ASSERT_TRUE(alice->SignedIn() && bob.SignedIn());
  const std::string aliceId = alice->UserId();
  for (RawPlayer* p : {alice.get(), &bob}) {
    p->Send("BTC", {{"coins", "100"}});
    ASSERT_TRUE(p->WaitFor("BTCR", 10s));
    p->Send("WR", room);
    ASSERT_TRUE(p->WaitFor("WRR", 10s));
  }
  ASSERT_TRUE(alice->WaitFor("TST", 10s) && bob.WaitFor("TST", 10s)) << NodeTroubles();

  alice.reset();
  ASSERT_TRUE(bob.WaitFor("OA", 10s)) << NodeTroubles();
  EXPECT_EQ((*bob.Last("OA"))["away"], true);
  RawPlayer back(Node(2).Url(), "rejoin-alice");
  ASSERT_TRUE(back.SignedIn());
  ASSERT_TRUE(back.WaitFor("MS", 10s)) << "no match state through a node that neither referees nor held the player"
                                       << NodeTroubles();
  const nlohmann::ordered_json state = *back.Last("MS");
  EXPECT_EQ(state["userInfo"]["_id"], aliceId);
  ASSERT_TRUE(bob.WaitForCount("OA", 2, 10s));
  EXPECT_EQ((*bob.Last("OA"))["away"], false);

  // Each plays a move: the one who came back both sends through the third node and is sent to.
  RawPlayer* first = state["tos"] == aliceId ? &back : &bob;
  RawPlayer* second = first == &back ? &bob : &back;
  // A player's socket runs only while that player waits: each waits for its own move's result
  // (or answer) before the other waits, so that what it sent has gone out.
  const std::size_t turns = second->Count("TST");
  first->Send("MOU", {{"cellIndex", "[3,3]"}, {"cellType", "O"}});
  ASSERT_TRUE(first->WaitForCount("MOUR", 1, 10s)) << NodeTroubles();
  ASSERT_TRUE(second->WaitForCount("MOUR", 1, 10s)) << NodeTroubles();
  ASSERT_TRUE(second->WaitForCount("TST", turns + 1, 10s));
  second->Send("MOU", {{"cellIndex", "[4,4]"}, {"cellType", "O"}});
  ASSERT_TRUE(second->WaitForCount("MOUR", 2, 10s)) << NodeTroubles();
  ASSERT_TRUE(first->WaitForCount("MOUR", 2, 10s)) << NodeTroubles();

  back.Send("BL", nlohmann::ordered_json::array({""}));
  back.Send("LB", nlohmann::ordered_json::array({""}));
  ASSERT_TRUE(back.WaitFor("LBR", 10s));
  ASSERT_TRUE(bob.WaitFor("RST", 10s)) << NodeTroubles();
  EXPECT_EQ((*bob.Last("RST"))["win"]["_id"], bob.UserId());
  ExpectLedgerSettled();
}

TEST_F(ClusterTest, TwoHundredBotsOverThreeNodesArePairedOnceEach) {
  const sos::bench::GameLoadResult result = Load(200, 3s, "crowd");
  EXPECT_EQ(result.errors, 0u) << result.firstError << NodeTroubles();
  EXPECT_GT(result.moves, 0u);
  // Every bot has disconnected: every match started has ended.
  ASSERT_TRUE(WaitForLogs(
      [&] {
        std::size_t started = 0, ended = 0;
        for (int node = 0; node < kNodes; ++node) {
          started += Started(node).size();
          ended += Ended(node).size();
        }
        return started > 0 && started == ended;
      },
      10s));

  std::set<std::string> ids;
  int nodesRefereeing = 0;
  for (int node = 0; node < kNodes; ++node) {
    // Within one node's log a player is never in two matches at once.
    std::map<std::string, std::string> playing;
    std::map<std::string, std::array<std::string, 2>> players;
    std::istringstream log(NodeLog(node));
    std::string line;
    const std::vector<LoggedMatch> started = Started(node);
    nodesRefereeing += started.empty() ? 0 : 1;
    for (const LoggedMatch& match : started) {
      EXPECT_TRUE(ids.insert(match.matchId).second) << match.matchId << " started twice";
      EXPECT_NE(match.players[0], match.players[1]) << match.matchId << " paired a player with itself";
    }
    std::size_t next = 0;
    while (std::getline(log, line)) {
      if (next < started.size() && line.find("match " + started[next].matchId + " started") != std::string::npos) {
        for (const std::string& user : started[next].players) {
          EXPECT_EQ(playing.count(user), 0u) << user << " paired again while in " << playing[user];
          playing[user] = started[next].matchId;
        }
        players[started[next].matchId] = {started[next].players[0], started[next].players[1]};
        ++next;
      } else if (line.find(" ended (") != std::string::npos) {
        for (const auto& [id, seats] : players) {
          if (line.find("match " + id + " ended") == std::string::npos) continue;
          for (const std::string& user : seats) playing.erase(user);
        }
      }
    }
  }
  EXPECT_EQ(nodesRefereeing, kNodes) << "the load did not spread over every node";
  // All 200 were seated at once: at least 100 matches.
  EXPECT_GE(ids.size(), 100u);
  ExpectLedgerSettled();
}

TEST_F(ClusterTest, ANodeKilledMidLoadHasItsMatchesRefundedOnceAndTheOthersPlayOn) {
  const int victim = 1;
  sos::bench::GameLoadResult during;
  std::thread load([&] { during = Load(60, 7s, "kill"); });
  const bool busy = WaitForLogs([&] { return Started(victim).size() >= 5; }, 10s);
  // A private table open on the victim: it ends with its node.
  auto host = std::make_unique<RawPlayer>(Node(victim).Url(), "kill-host");
  host->Send("FT", {{"coins", 100}});
  const bool opened = host->WaitFor("FTR", 10s);
  const std::string code = opened ? (*host->Last("FTR"))["code"].get<std::string>() : "";
  // Where the survivors' logs were when the node died.
  const std::size_t killedAt[kNodes] = {NodeLog(0).size(), 0, NodeLog(2).size()};
  Node(victim).Signal(SIGKILL);
  ASSERT_TRUE(busy) << "the victim never got busy";
  ASSERT_TRUE(Node(victim).Wait(5s) == std::nullopt);  // died by the signal
  load.join();
  host.reset();
  ASSERT_TRUE(opened) << "no table opened on the victim" << NodeTroubles();
  EXPECT_GT(during.moves, 0u);

  const std::string cleared = "cluster: node " + NodeId(victim) + " cleared";
  ASSERT_TRUE(WaitForLogs(
      [&] { return !LogLines(0, cleared).empty() || !LogLines(2, cleared).empty(); }, 15s))
      << "no survivor cleared up after the dead node";
  // Exactly one survivor claimed the clean-up and voided the dead node's open matches.
  const std::string voided = "of node " + NodeId(victim) + "; bets refunded";
  EXPECT_EQ(LogLines(0, voided).size() + LogLines(2, voided).size(), 1u);
  EXPECT_EQ(LogLines(0, "clearing up after node " + NodeId(victim)).size() +
                LogLines(2, "clearing up after node " + NodeId(victim)).size(),
            1u);
  ExpectLedgerSettled();
  RawPlayer friendly(Node(0).Url(), "kill-friend");
  friendly.Send("FJ", {{"code", code}});
  ASSERT_TRUE(friendly.WaitFor("FX", 10s)) << NodeTroubles();
  EXPECT_EQ((*friendly.Last("FX"))["why"], "cancelled") << "a dead node's code was still good";

  // Each player of a match the dead node left open got both bets' worth back once: one refund
  // row for that match, and no payout.
  std::set<std::string> ended;
  for (const std::string& id : Ended(victim)) ended.insert(id);
  int checked = 0;
  for (const LoggedMatch& match : Started(victim)) {
    if (ended.count(match.matchId) > 0) continue;
    for (const std::string& user : match.players) {
      const auto [code, text] = Admin(0, {"user", user});
      const auto record = nlohmann::json::parse(text, nullptr, false);
      ASSERT_TRUE(record.is_object() && record.contains("recentLedger")) << text;
      if (record["user"].value("robot", false)) continue;
      int refunds = 0, payouts = 0;
      for (const auto& row : record["recentLedger"]) {
        if (row.value("reference", "") != match.matchId) continue;
        refunds += row.value("reason", "") == "refund" ? 1 : 0;
        payouts += row.value("reason", "") == "win" ? 1 : 0;
      }
      EXPECT_EQ(refunds, 1) << user << " in " << match.matchId << ": " << text;
      EXPECT_EQ(payouts, 0) << user << " in " << match.matchId;
      ++checked;
      // The player comes back through the balancer (to a live node) and is shown that balance.
      if (checked == 1) {
        RawPlayer back(Url(), record["user"].value("name", ""));
        ASSERT_TRUE(back.SignedIn()) << "the player could not sign in again";
        EXPECT_EQ(back.UserId(), user);
        EXPECT_EQ((*back.Last("SPR"))["coins"], record["user"]["coins"]);
      }
    }
  }
  EXPECT_GT(checked, 0) << "the dead node had no match open";

  // The survivors went on starting matches after the node died.
  for (int survivor : {0, 2}) {
    EXPECT_NE(NodeLog(survivor).find(" started: bet ", killedAt[survivor]), std::string::npos)
        << NodeId(survivor) << " stopped pairing";
  }

  // The dead node's players come back through the balancer to a live node and play again.
  const sos::bench::GameLoadResult again = Load(60, 1500ms, "kill");
  EXPECT_EQ(again.errors, 0u) << again.firstError << NodeTroubles();
  EXPECT_GT(again.moves, 0u) << "the players did not play again";
  ExpectLedgerSettled();
}

}  // namespace
}  // namespace e2e
