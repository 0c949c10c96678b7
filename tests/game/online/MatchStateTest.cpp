// Coming back to a running online match: the whole match the server sends after a sign-in ("MS")
// reopens the online playing screen as it stood (letters with their writers, lines in their
// colours, scores, seats, the turn and its ring), or, when any of it cannot be read, changes
// nothing at all; and the opponent's absence ("OA") marks their side until they are back or the
// match ends.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/online/MatchState.hpp"
#include "game/online/PlayerDetails.hpp"
#include "game/shell/GameController.hpp"
#include "support/game/MatchStateFixture.hpp"
#include "support/game/OnlineWorld.hpp"

namespace {

using Json = nlohmann::ordered_json;
using game::PlayingController;
using onlinetest::kGreen;
using onlinetest::kOnline;
using onlinetest::kRed;
using onlinetest::OnlineWorld;

const std::string kOnlineScreen = "MainCanvas/MultiplayerPlayingScreenBg";
const std::string kRedMark = kRed + "ReconnectingMark";
const std::string kGreenMark = kGreen + "ReconnectingMark";

using onlinetest::LetterEntry;
using onlinetest::MatchStateJson;

Json State(bool meFirst) { return MatchStateJson(meFirst); }

// The match in the server's lead-in, 1.5 s of it left: no letter yet, `firstMover` to move.
Json LeadInState(const char* firstMover) {
  Json state = State(false);
  state["phase"] = "leadin";
  state["tos"] = firstMover;
  state["left"] = 1.5;
  state["cells"] = Json::array();
  state["lines"] = Json::array();
  state["seats"][0]["soscnt"] = 0;
  return state;
}

class MatchStateTest : public ::testing::Test {
 protected:
  void SetUp() override { world.StartAtHome(); }
  void Deliver(const Json& state) {
    world.Deliver("MS", state.dump());
    world.Step();
  }
  std::string Tag(int x, int y) { return world.CellAt(x, y)->Owner().Tag(); }
  std::size_t Letters(int x, int y) { return world.ShownOn(*world.CellAt(x, y), true).size(); }
  std::vector<std::string> LineSprites(int x, int y) {
    std::vector<std::string> out;
    for (engine::GameObject* line : world.ShownOn(*world.CellAt(x, y), false))
      out.push_back(line->GetComponent<engine::SpriteRenderer>()->GetSprite()->path);
    return out;
  }
  // A room's lead-in (the user green, first to move) in which the opponent drops `seconds` after
  // "GST"; the board then opens with their side marked.
  void LeadInWithOpponentAwayAt(double seconds) {
    world.Shell().myColor = "Green";
    world.Shell().WaitForOpponent();
    world.Deliver("PD", R"({"userInfo":{"_id":"me-1","un":"Me","pp":"4"},"compInfo":{"_id":"them-2","un":"Them","pp":"9"},)"
                        R"("tos":"me-1","boardsize":7})");
    world.Deliver("GST", R"({"timer":5})");
    world.Advance(seconds);
    world.Deliver("OA", R"({"_id":"them-2","away":true,"seconds":30})");
    world.Advance(5.6 - seconds);
    ASSERT_TRUE(world.Shown("SelectionBox"));
    EXPECT_TRUE(world.Visible(kRedMark));
  }
  OnlineWorld world;
};

class RestoredSeatTest : public MatchStateTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RestoredSeatTest, TheBoardComesBackWithEveryLetterLineScoreAndTheTurnOnTheServersSeats) {
  const bool meFirst = GetParam();
  const std::string mine = meFirst ? "PlayerOne" : "PlayerTwo";
  const std::string theirs = meFirst ? "PlayerTwo" : "PlayerOne";
  const std::string& myPanel = meFirst ? kRed : kGreen;
  const std::string& theirPanel = meFirst ? kGreen : kRed;
  Deliver(State(meFirst));

  EXPECT_TRUE(world.Shown(kOnlineScreen));
  EXPECT_FALSE(world.Shown("MainCanvas/HomePanel"));
  EXPECT_TRUE(world.Shown("SelectionBox"));
  EXPECT_EQ(world.Shell().myColor, meFirst ? "Red" : "Green");
  EXPECT_EQ(PlayingController::myPlayerTag, mine);
  EXPECT_EQ(world.TextOf(myPanel + (meFirst ? "PlayerOneName" : "PlayerTwoName")), "Me");
  EXPECT_EQ(world.TextOf(theirPanel + (meFirst ? "PlayerTwoName" : "PlayerOneName")), "Them");
  EXPECT_EQ(world.PictureOf(theirPanel + (meFirst ? "PlayerTwoImage/Image" : "PlayerOneImage/Image")),
            "User_avatar/9|them-2");

  // Letters: each once, tagged with its writer's seat, in the order played.
  for (const auto& [x, y, seat] : {std::tuple{0, 0, theirs}, {2, 0, mine}, {1, 0, theirs}, {4, 4, theirs}}) {
    EXPECT_EQ(Tag(x, y), seat) << x << "," << y;
    EXPECT_EQ(Letters(x, y), 1u) << x << "," << y;
  }
  EXPECT_EQ(world.CellAt(1, 0)->celltype, "O_Selector");
  EXPECT_EQ(world.CellAt(4, 4)->celltype, "S_Selector");
  EXPECT_EQ(Tag(5, 5), "EmptyCell");
  EXPECT_EQ(world.Driver().filledCells.Size(), 4u);
  EXPECT_EQ(world.Driver().emptyCells.Size(), 45u);
  EXPECT_EQ(world.Driver().filledCells.At(0), world.CellAt(0, 0)) << "the order played";
  EXPECT_EQ(world.Driver().filledCells.At(2), world.CellAt(1, 0));
  // The opponent's line in the opponent's colour.
  EXPECT_EQ(LineSprites(1, 0), std::vector<std::string>{meFirst ? "Sprites/GreenLine" : "Sprites/RedLine"});

  // Scores by seat, on the screen and for the local line search.
  EXPECT_EQ(world.TextOf(kRed + "PlayerOneScore"), meFirst ? "0" : "1");
  EXPECT_EQ(world.TextOf(kGreen + "PlayerTwoScore"), meFirst ? "1" : "0");
  EXPECT_EQ(meFirst ? PlayingController::PlayerTwoSOS : PlayingController::playerOneSOS, 1);

  // The user's turn, 4 s of 10 left; the last letter (S) preselected on buttons in their colour.
  EXPECT_TRUE(PlayingController::isMyTurn);
  EXPECT_EQ(PlayingController::currentPlayer, mine);
  EXPECT_NEAR(world.Ring(myPanel, meFirst ? "RedAnim" : "GreenAnim"), 0.4f, 0.02f);
  EXPECT_EQ(world.Ring(theirPanel, meFirst ? "GreenAnim" : "RedAnim"), 0.f);
  EXPECT_EQ(world.ButtonSprite("O"), meFirst ? "Sprites/RedO" : "Sprites/GreenO");
  EXPECT_FLOAT_EQ(world.ButtonAlpha("S"), 1.f);
  EXPECT_FLOAT_EQ(world.ButtonAlpha("O"), PlayingController::kDimmedAlpha);
  world.Advance(2);
  EXPECT_NEAR(world.Ring(myPanel, meFirst ? "RedAnim" : "GreenAnim"), 0.2f, 0.02f) << "the ring runs on";

  // Play goes on: the opponent's next move lands in their colour and their score.
  world.Deliver("TST", R"({"tos":"them-2","timer":10})");
  EXPECT_FALSE(PlayingController::isMyTurn);
  world.Deliver("MOUR",
                R"({"cellIndex":[6,6],"cellType":"S","issosoccure":false,"SOSDict":[],"soscnt":1,"tos":"them-2"})");
  EXPECT_EQ(Tag(6, 6), theirs);
  EXPECT_EQ(world.TextOf(theirPanel + (meFirst ? "PlayerTwoScore" : "PlayerOneScore")), "1");
}

INSTANTIATE_TEST_SUITE_P(Seats, RestoredSeatTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "LocalUserIsPlayerOne" : "LocalUserIsPlayerTwo"; });

TEST_F(MatchStateTest, ASecondStateRebuildsTheBoardWithoutDoubleLetters) {
  Deliver(State(false));
  Json later = State(false);
  later["cells"].push_back(LetterEntry(5, 5, "S", "me-1"));
  later["tos"] = "them-2";
  Deliver(later);
  EXPECT_EQ(Letters(0, 0), 1u);
  EXPECT_EQ(LineSprites(1, 0).size(), 1u);
  EXPECT_EQ(Tag(5, 5), "PlayerTwo");
  EXPECT_EQ(world.Driver().filledCells.Size(), 5u);
  EXPECT_FALSE(PlayingController::isMyTurn);
  EXPECT_NEAR(world.Ring(kRed, "RedAnim"), 0.4f, 0.02f);
  EXPECT_EQ(world.Ring(kGreen, "GreenAnim"), 0.f);
}

TEST_F(MatchStateTest, InTheLeadInTheBoardOpensWhenTheServersLeadInEnds) {
  Deliver(LeadInState("me-1"));
  EXPECT_TRUE(world.Shown("MainCanvas/MatchDetailsPanel/WaitingPanel"));
  EXPECT_TRUE(world.Shown(kOnlineScreen));
  EXPECT_FALSE(world.Shown("SelectionBox"));
  EXPECT_EQ(world.TextOf(kGreen + "PlayerTwoName"), "Me");
  world.Advance(1.6);
  EXPECT_FALSE(world.Shown("MainCanvas/MatchDetailsPanel"));
  EXPECT_TRUE(world.Shown("SelectionBox"));
  ASSERT_NE(world.CellAt(6, 6), nullptr);
  EXPECT_TRUE(PlayingController::isMyTurn) << "the first mover writes as the board opens";
  world.Deliver("TST", R"({"tos":"me-1","timer":10})");
  EXPECT_GT(world.Ring(kGreen, "GreenAnim"), 0.9f);
}

// The server's lead-in ended before this game's: its first move opens the board at once.
TEST_F(MatchStateTest, InTheLeadInTheMatchsFirstMoveOpensTheBoardAtOnce) {
  Deliver(LeadInState("them-2"));
  ASSERT_TRUE(world.Shown("MainCanvas/MatchDetailsPanel/WaitingPanel"));
  world.Deliver("TST", R"({"tos":"them-2","timer":10})");
  world.Deliver("MOUR", R"({"cellIndex":[2,2],"cellType":"S","issosoccure":false,"SOSDict":[],"soscnt":0,"tos":"them-2"})");
  EXPECT_FALSE(world.Shown("MainCanvas/MatchDetailsPanel"));
  EXPECT_TRUE(world.Shown("SelectionBox"));
  ASSERT_NE(world.CellAt(2, 2), nullptr);
  EXPECT_EQ(Tag(2, 2), "PlayerOne");
  EXPECT_GT(world.Ring(kRed, "RedAnim"), 0.9f);
  world.Advance(2.0);
  EXPECT_EQ(Tag(2, 2), "PlayerOne") << "the lead-in's end built the board again";
  EXPECT_EQ(world.Driver().filledCells.Size(), 1u);
  EXPECT_FALSE(world.Shown("MainCanvas/MatchDetailsPanel"));
}

struct BadCase {
  const char* name;
  std::function<void(Json&)> spoil;
  const char* reason;  // part of the Debug line
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadStateTest : public MatchStateTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadStateTest, IsDroppedWithADebugLineAndNoBoardAtAll) {
  Json state = State(false);
  GetParam().spoil(state);
  world.lines.clear();
  Deliver(state);
  EXPECT_FALSE(world.Shown(kOnlineScreen));
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
  EXPECT_EQ(world.CellAt(0, 0), nullptr) << "no board was built";
  EXPECT_TRUE(game::MatchState::last.cells.empty());
  EXPECT_TRUE(game::PlayerDetails::userInfo._id.empty()) << "no record of it is kept";
  bool named = false;
  for (const std::string& line : world.LinesAt(engine::LogLevel::Debug))
    named = named || (line.find("message \"MS\" dropped") != std::string::npos && line.find(GetParam().reason) != std::string::npos);
  EXPECT_TRUE(named) << "no Debug line naming " << GetParam().reason;

  // The next good one is taken as usual.
  Deliver(State(false));
  EXPECT_TRUE(world.Shown(kOnlineScreen));
  EXPECT_EQ(Tag(0, 0), "PlayerOne");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadStateTest,
    ::testing::Values(
        BadCase{"CellOffTheBoard", [](Json& s) { s["cells"][3]["cellIndex"] = {7, 3}; }, "off the 7 x 7 board"},
        BadCase{"UnknownSeat", [](Json& s) { s["seats"][1]["seat"] = "PlayerThree"; }, "neither PlayerOne nor PlayerTwo"},
        BadCase{"BothInOneSeat", [](Json& s) { s["seats"][1]["seat"] = "PlayerOne"; }, "both players sit in"},
        BadCase{"SeatOfAStranger", [](Json& s) { s["seats"][1]["_id"] = "x-9"; }, "plays no part"},
        BadCase{"NoCells", [](Json& s) { s.erase("cells"); }, "has no \"cells\""},
        BadCase{"NoTurn", [](Json& s) { s.erase("tos"); }, "has no \"tos\""},
        BadCase{"NoLeft", [](Json& s) { s.erase("left"); }, "has no \"left\""},
        BadCase{"SeatWithoutScore", [](Json& s) { s["seats"][0].erase("soscnt"); }, "has no \"soscnt\""},
        BadCase{"OneSeat", [](Json& s) { s["seats"].erase(1); }, "not 2"},
        BadCase{"ACellWrittenTwice", [](Json& s) { s["cells"].push_back(LetterEntry(0, 0, "O", "me-1")); }, "written twice"},
        BadCase{"ALetterThatIsNone", [](Json& s) { s["cells"][0]["cellType"] = "X"; }, "neither S nor O"},
        BadCase{"ALineWithoutItsO", [](Json& s) { s["lines"][0]["oCellcubeindex"] = {0, 0}; }, "has no O there"},
        BadCase{"ALineOffTheBoard", [](Json& s) { s["lines"][0]["sosDir"] = {0, 1}; }, "leaves the board"},
        BadCase{"ALineOfAStranger", [](Json& s) { s["lines"][0]["_id"] = "x-9"; }, "plays no part"},
        BadCase{"APlayerRecordWithAForeignKey", [](Json& s) { s["compInfo"]["rank"] = 1; }, "rank"},
        BadCase{"SomebodyElsesMatch", [](Json& s) { s["userInfo"]["_id"] = "x-9"; }, "is not the local user's"},
        BadCase{"AnUnknownPhase", [](Json& s) { s["phase"] = "over"; }, "neither leadin nor playing"},
        BadCase{"ABoardTooLarge", [](Json& s) { s["boardsize"] = 1000; }, "is outside"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The opponent away ----

class OpponentAwayTest : public MatchStateTest {
 protected:
  void SetUp() override {
    MatchStateTest::SetUp();
    world.StartMatch("Green", true);  // the opponent sits on red
  }
  void Away(const char* id, bool away) {
    world.Deliver("OA", Json{{"_id", id}, {"away", away}, {"seconds", away ? 30 : 0}}.dump());
  }
};

TEST_F(OpponentAwayTest, TheMarkShowsOnTheOpponentsSideUntilTheyAreBack) {
  EXPECT_FALSE(world.Shown(kRedMark));
  Away("them-2", true);
  EXPECT_TRUE(world.Visible(kRedMark));
  EXPECT_EQ(world.TextOf(kRedMark + "/Text"), "reconnecting\u2026");
  EXPECT_FALSE(world.Shown(kGreenMark));
  Away("them-2", false);
  EXPECT_FALSE(world.Shown(kRedMark));
}

TEST_F(OpponentAwayTest, TheResultTakesTheMarkAway) {
  Away("them-2", true);
  world.Deliver("RST",
                R"({"win":{"_id":"me-1","un":"Me","pp":"4","soscnt":"0"},"lose":{"_id":"them-2","un":"Them","pp":"9","soscnt":"0"},"wincoins":180,"type":"disconnect"})");
  EXPECT_FALSE(world.Shown(kRedMark));
  EXPECT_TRUE(world.Shown("GameOverCanvas/MultiplayerGameOverPanel"));
  EXPECT_EQ(world.TextOf(onlinetest::kWin + "LeftTxt"), "Opponent Left!");
}

TEST_F(OpponentAwayTest, AboutAnyoneButTheOpponentOrUnreadableItIsDropped) {
  for (const char* bad : {R"({"_id":"me-1","away":true,"seconds":30})", R"({"_id":"x-9","away":true,"seconds":30})",
                          R"({"_id":"them-2","away":"maybe","seconds":30})", R"({"_id":"them-2","away":true})"}) {
    world.Deliver("OA", bad);
    EXPECT_FALSE(world.Shown(kRedMark)) << bad;
    EXPECT_FALSE(world.Shown(kGreenMark)) << bad;
  }
}

// The opponent drops while the waiting panel shows the seats: the board opens with the mark. A
// later match against them starts unmarked, though the first was left without its result.
TEST_F(MatchStateTest, AnAwayMarkOfTheLeadInStaysOnTheBoardAndNotIntoTheNextMatch) {
  ASSERT_NO_FATAL_FAILURE(LeadInWithOpponentAwayAt(4.0));

  world.Tap(kOnline + "HomeButton");
  world.Tap("GameOverCanvas/MultiplayerQuitGamePanel/Bg/YesButton");
  ASSERT_TRUE(world.Shown("MainCanvas/HomePanel"));
  world.StartMatch("Green", true);
  ASSERT_TRUE(world.Shown("SelectionBox"));
  EXPECT_FALSE(world.Shown(kRedMark));
}

// The opponent drops during the coin flight, before the online screen is up: the mark is kept
// for the board's opening instead of being lost with the message.
TEST_F(MatchStateTest, AnAwayMarkFromBeforeTheOnlineScreenShowsReachesTheBoard) {
  ASSERT_NO_FATAL_FAILURE(LeadInWithOpponentAwayAt(1.0));
}

TEST_F(MatchStateTest, AnOpponentStillAwayInTheStateIsMarked) {
  Json state = State(false);
  state["seats"][0]["away"] = true;
  Deliver(state);
  EXPECT_TRUE(world.Visible(kRedMark));
  world.Deliver("OA", R"({"_id":"them-2","away":false,"seconds":0})");
  EXPECT_FALSE(world.Shown(kRedMark));
}

}  // namespace
