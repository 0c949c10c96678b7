// Private tables and rematches on a cluster: a code made on one node is played through another,
// taken once when two friends on two more nodes enter it at once, and cancelled everywhere; two
// players on two nodes who both ask for a rematch play it, and one who goes home through the other
// node ends the offer. The ledger is clean after each.

#include <nlohmann/json.hpp>

#include "ClusterWorld.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

class ClusterFriendsTest : public ClusterWorld {
 protected:
  // Signs in and opens a table for 100 on `player`'s node; the code.
  static std::string OpenTable(RawPlayer& player) {
    const std::size_t opened = player.Count("FTR");
    player.Send("FT", {{"coins", 100}});
    if (!player.WaitForCount("FTR", opened + 1, 10s)) return "";
    return (*player.Last("FTR"))["code"].get<std::string>();
  }
  static std::string Why(const RawPlayer& player) {
    const Json* fx = player.Last("FX");
    return fx ? (*fx)["why"].get<std::string>() : "";
  }

  // Plays the match both have just been seated in to its full board: every move an "O" on the
  // next empty cell, so nobody scores and the turn goes back and forth. A player's socket runs only
  // while that player waits: each waits for its own move's result before the other waits.
  void PlayWholeBoard(RawPlayer& x, RawPlayer& y, const std::size_t turns[2], const std::size_t results[2]) {
    RawPlayer* players[2] = {&x, &y};
    const std::string xId = x.UserId();
    for (std::size_t move = 0; move < 49; ++move) {
      for (int p = 0; p < 2; ++p) {
        ASSERT_TRUE(players[p]->WaitForCount("TST", turns[p] + move + 1, 10s)) << "move " << move << NodeTroubles();
      }
      const int mover = (*x.Last("TST"))["tos"] == xId ? 0 : 1;
      const std::string cell = "[" + std::to_string(move / 7) + "," + std::to_string(move % 7) + "]";
      players[mover]->Send("MOU", {{"cellIndex", cell}, {"cellType", "O"}});
      for (int p : {mover, 1 - mover}) {
        ASSERT_TRUE(players[p]->WaitForCount("MOUR", results[p] + move + 1, 10s)) << "move " << move << NodeTroubles();
      }
    }
  }

  // `asker` asks for a rematch first: it waits, and the other is told.
  void AskFirst(RawPlayer& asker, RawPlayer& other) {
    asker.Send("RM", nullptr);
    ASSERT_TRUE(asker.WaitFor("RMR", 10s)) << NodeTroubles();
    EXPECT_EQ((*asker.Last("RMR"))["state"], "waiting");
    ASSERT_TRUE(other.WaitFor("RMR", 10s)) << NodeTroubles();
    EXPECT_EQ((*other.Last("RMR"))["state"], "asked");
  }

  // The creator (on the first node) opens a table, the friend (on the second) takes it, and the
  // two play it to its result.
  void PlayAtATable(RawPlayer& creator, RawPlayer& friendly) {
    ASSERT_TRUE(creator.SignedIn() && friendly.SignedIn());
    const std::string code = OpenTable(creator);
    ASSERT_EQ(code.size(), 6u) << NodeTroubles();
    friendly.Send("FJ", {{"code", code}});
    ASSERT_TRUE(friendly.WaitFor("FJR", 10s)) << NodeTroubles();
    for (RawPlayer* p : {&creator, &friendly}) ASSERT_TRUE(p->WaitFor("GST", 10s)) << NodeTroubles();
    // The joiner's node pairs and referees, as in the rooms.
    ASSERT_EQ(Started(1).size(), 1u);
    EXPECT_TRUE(Started(0).empty());
    const std::size_t none[2] = {0, 0};
    ASSERT_NO_FATAL_FAILURE(PlayWholeBoard(creator, friendly, none, none));
    for (RawPlayer* p : {&creator, &friendly}) ASSERT_TRUE(p->WaitFor("RST", 10s)) << NodeTroubles();
  }
};

TEST_F(ClusterFriendsTest, ACodeMadeOnOneNodeIsPlayedThroughAnotherAndRematchedAcrossThem) {
  RawPlayer alice(Node(0).Url(), "friends-alice");
  RawPlayer bob(Node(1).Url(), "friends-bob");
  ASSERT_NO_FATAL_FAILURE(PlayAtATable(alice, bob));

  // Both ask within the window: the rematch is refereed where the match was.
  const std::size_t turns[2] = {alice.Count("TST"), bob.Count("TST")};
  const std::size_t results[2] = {alice.Count("MOUR"), bob.Count("MOUR")};
  ASSERT_NO_FATAL_FAILURE(AskFirst(alice, bob));
  bob.Send("RM", nullptr);
  ASSERT_TRUE(bob.WaitForCount("GST", 2, 10s)) << NodeTroubles();
  ASSERT_TRUE(alice.WaitForCount("GST", 2, 10s)) << NodeTroubles();
  ASSERT_EQ(Started(1).size(), 2u);
  EXPECT_EQ(LogLines(1, "rematch of ").size(), 1u);

  // The rematch plays through the relay like the first match (a move each: a match left before
  // both moved is void), and a leave ends it.
  RawPlayer* players[2] = {&alice, &bob};
  for (int p = 0; p < 2; ++p) ASSERT_TRUE(players[p]->WaitForCount("TST", turns[p] + 1, 10s));
  const int first = (*alice.Last("TST"))["tos"] == alice.UserId() ? 0 : 1;
  const char* cells[2] = {"[3,3]", "[4,4]"};
  for (int move = 0; move < 2; ++move) {
    const int mover = move == 0 ? first : 1 - first;
    ASSERT_TRUE(players[mover]->WaitForCount("TST", turns[mover] + move + 1, 10s));
    players[mover]->Send("MOU", {{"cellIndex", cells[move]}, {"cellType", "O"}});
    for (int p : {mover, 1 - mover}) {
      ASSERT_TRUE(players[p]->WaitForCount("MOUR", results[p] + move + 1, 10s)) << NodeTroubles();
    }
  }
  RawPlayer& leaver = *players[first];
  RawPlayer& stayer = *players[1 - first];
  const std::size_t ended = stayer.Count("RST");
  leaver.Send("BL", Json::array({""}));
  leaver.Send("LB", Json::array({""}));
  ASSERT_TRUE(leaver.WaitFor("LBR", 10s));
  ASSERT_TRUE(stayer.WaitForCount("RST", ended + 1, 10s)) << NodeTroubles();
  EXPECT_EQ((*stayer.Last("RST"))["win"]["_id"], stayer.UserId());
  ExpectLedgerSettled();
}

TEST_F(ClusterFriendsTest, ARematchOfferedOnTheRefereesNodeEndsWhenThePlayerOfTheOtherNodeGoesHome) {
  RawPlayer alice(Node(0).Url(), "home-alice");
  RawPlayer bob(Node(1).Url(), "home-bob");
  ASSERT_NO_FATAL_FAILURE(PlayAtATable(alice, bob));
  ASSERT_NO_FATAL_FAILURE(AskFirst(bob, alice));

  // Home through the first node: the offer on the second ends, and a late ask finds none.
  alice.Send("HOME", nullptr);
  alice.Send("RM", nullptr);
  ASSERT_TRUE(alice.WaitForCount("RMR", 2, 10s)) << NodeTroubles();
  EXPECT_EQ((*alice.Last("RMR"))["state"], "unavailable");
  ASSERT_TRUE(bob.WaitForCount("RMR", 2, 10s)) << NodeTroubles();
  EXPECT_EQ((*bob.Last("RMR"))["state"], "gone");
  EXPECT_TRUE(LogLines(1, "rematch of ").empty());
  ExpectLedgerSettled();
}

TEST_F(ClusterFriendsTest, ACodeEnteredOnTwoNodesAtOnceIsTakenOnceAndACancelEndsItEverywhere) {
  RawPlayer alice(Node(0).Url(), "once-alice");
  RawPlayer carol(Node(1).Url(), "once-carol");
  RawPlayer dave(Node(2).Url(), "once-dave");
  ASSERT_TRUE(alice.SignedIn() && carol.SignedIn() && dave.SignedIn());
  const std::string code = OpenTable(alice);
  ASSERT_FALSE(code.empty()) << NodeTroubles();

  carol.Send("FJ", {{"code", code}});
  dave.Send("FJ", {{"code", code}});
  // Each waits for its own answer: one is seated, the other told the code is taken.
  for (RawPlayer* p : {&carol, &dave}) {
    ASSERT_TRUE(p->WaitUntil([&] { return p->Last("FJR") || p->Last("FX"); }, 10s)) << NodeTroubles();
  }
  RawPlayer* seated = carol.Last("FJR") ? &carol : &dave;
  RawPlayer* refused = seated == &carol ? &dave : &carol;
  EXPECT_EQ(refused->Last("FJR"), nullptr) << "the code was taken twice";
  EXPECT_EQ(Why(*refused), "taken") << NodeTroubles();
  for (RawPlayer* p : {&alice, seated}) ASSERT_TRUE(p->WaitFor("GST", 10s)) << NodeTroubles();
  std::size_t matches = 0;
  for (int node = 0; node < kNodes; ++node) matches += Started(node).size();
  EXPECT_EQ(matches, 1u);
  seated->Send("BL", Json::array({""}));
  seated->Send("LB", Json::array({""}));
  ASSERT_TRUE(seated->WaitFor("LBR", 10s));
  ASSERT_TRUE(alice.WaitFor("RST", 10s)) << NodeTroubles();

  // A table cancelled on its node is refused on the others: once its creator is told, a try
  // through another node at once, however slow Redis or the nodes are, finds it cancelled.
  const std::string again = OpenTable(alice);
  ASSERT_FALSE(again.empty());
  ASSERT_NE(again, code);
  const std::size_t ends = alice.Count("FX");
  alice.Send("FC", nullptr);
  ASSERT_TRUE(alice.WaitForCount("FX", ends + 1, 10s));
  EXPECT_EQ(Why(alice), "cancelled") << NodeTroubles();
  const std::size_t refusals = refused->Count("FX");
  refused->Send("FJ", {{"code", again}});
  ASSERT_TRUE(refused->WaitForCount("FX", refusals + 1, 10s)) << NodeTroubles();
  EXPECT_EQ(Why(*refused), "cancelled") << NodeTroubles();
  ExpectLedgerSettled();
}

}  // namespace
}  // namespace e2e
