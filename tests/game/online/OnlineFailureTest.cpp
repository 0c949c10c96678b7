// Server messages of the online match whose values cannot be used: each stops where its bad value
// is needed, keeps what it stored before, and leaves the next message to work as usual.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/online/MoveResponse.hpp"
#include "game/online/PlayerDetails.hpp"
#include "game/online/ResultTable.hpp"
#include "game/online/TurnStartTimer.hpp"
#include "game/shell/GameController.hpp"
#include "support/game/OnlineWorld.hpp"

namespace {

using game::PlayingController;
using onlinetest::kGreen;
using onlinetest::kMatch;
using onlinetest::kRed;
using onlinetest::kWin;
using onlinetest::OnlineWorld;

// Drives the game through a simulated online world with pairs of messages: one holding a bad
// value, then a usable one with the same event name. The table pairs both texts with checks, and
// one parameterised test runs each row: deliver the bad text, check, deliver the good text, check
// again. A row's stage decides whether it starts while waiting for an opponent or inside a match.
// The game keeps received values in static fields, so the checks read those directly as well as
// the screen.
enum class Stage { Seeking, Playing };

// One row of the table. The afterBad check has to hold before the good message arrives, since that
// message may overwrite the same fields.
struct FailureCase {
  const char* name;
  Stage stage;
  const char* event;
  const char* bad;
  std::function<void(OnlineWorld&)> afterBad;  // what the bad message kept and did not do
  const char* good;                            // the next message of the same kind
  std::function<void(OnlineWorld&)> afterGood;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the row's name for the
// parameter; without it a failure would show the struct as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kGoodPD =
    R"({"userInfo":{"_id":"me-1","un":"Me","pp":"4"},"compInfo":{"_id":"them-2","un":"Them","pp":"9"},"tos":"me-1","boardsize":7})";
// Cell [6,6] and score 4 appear in none of the bad moves, so seeing them proves that this message
// was applied and not a leftover of the one before.
constexpr const char* kGoodMOUR =
    R"({"cellIndex":[6,6],"cellType":"S","issosoccure":false,"SOSDict":[],"soscnt":4,"tos":"them-2"})";
constexpr const char* kGoodRST =
    R"({"win":{"_id":"me-1","un":"Me","pp":"4","soscnt":"3"},"lose":{"_id":"them-2","un":"Them","pp":"9","soscnt":"1"},"wincoins":180,"type":"win"})";

void MatchPanelNotShown(OnlineWorld& w) { EXPECT_EQ(w.TextOf(kMatch + "OpponentName"), "???"); }
void MatchPanelShown(OnlineWorld& w) { EXPECT_EQ(w.TextOf(kMatch + "OpponentName"), "Them"); }
// The flag of ShownOn selects letters when true and lines when false. CellAt is dereferenced
// unchecked here and in LinesOn, so x and y must lie on the board, 0 to 6 on the 7 by 7 one.
bool Placed(OnlineWorld& w, int x, int y) { return !w.ShownOn(*w.CellAt(x, y), true).empty(); }
std::size_t LinesOn(OnlineWorld& w, int x, int y) { return w.ShownOn(*w.CellAt(x, y), false).size(); }
// The local user plays red in these cases, so the opponent's score appears in the green PlayerTwo
// field.
void GoodMoveApplied(OnlineWorld& w) {
  EXPECT_TRUE(Placed(w, 6, 6));
  EXPECT_EQ(w.TextOf(kGreen + "PlayerTwoScore"), "4");
}
void ResultShown(OnlineWorld& w) {
  EXPECT_TRUE(w.Shown("GameOverCanvas/MultiplayerGameOverPanel"));
  EXPECT_EQ(w.TextOf(kWin + "ParaText"), "You win 180 wings");
}
void ResultNotShown(OnlineWorld& w) { EXPECT_FALSE(w.Shown("GameOverCanvas/MultiplayerGameOverPanel")); }

// Key order inside the bad texts matters: keys are read as they come, so what stands before the
// bad value is kept and what follows is not. Reordering a text can change what its check must
// expect.
const FailureCase kCases[] = {
    {"PdUserInfoNotAnObject", Stage::Seeking, "PD", R"({"tos":"them-2","userInfo":"me-1","compInfo":{}})",
     [](OnlineWorld& w) {
       EXPECT_EQ(game::PlayerDetails::tos, "them-2") << "a key before the bad one stays";
       MatchPanelNotShown(w);
     },
     kGoodPD, MatchPanelShown},
    {"PdCompInfoWithAForeignKey", Stage::Seeking, "PD",
     R"({"userInfo":{"_id":"me-1","un":"Me"},"compInfo":{"_id":"them-2","un":"Them","rank":3},"boardsize":7})",
     [](OnlineWorld& w) {
       EXPECT_EQ(game::PlayerDetails::userInfo.un, "Me");
       // Both _id and un precede the foreign key, yet _id stays empty: a record is stored as a
       // whole after it has been read, not field by field.
       EXPECT_EQ(game::PlayerDetails::compInfo._id, "") << "the record with the foreign key is not stored";
       MatchPanelNotShown(w);
     },
     kGoodPD, MatchPanelShown},
    {"PdBoardSizeNotAnInteger", Stage::Seeking, "PD",
     R"({"userInfo":{"_id":"me-1","un":"Me"},"compInfo":{"_id":"them-2","un":"Them"},"tos":"me-1","boardsize":"7.5"})",
     [](OnlineWorld& w) {
       EXPECT_EQ(game::PlayerDetails::compInfo.un, "Them");
       EXPECT_EQ(game::PlayerDetails::tos, "me-1");
       // Numbers may arrive as text, but "7.5" is no integer, so the size keeps its starting 0
       // although both records and tos before it were stored.
       EXPECT_EQ(game::PlayerDetails::boardsize, 0);
       MatchPanelNotShown(w);
     },
     kGoodPD, MatchPanelShown},
    {"PdBoardSizeNoBoardCanHave", Stage::Seeking, "PD", R"({"boardsize":100000})",
     [](OnlineWorld& w) {
       // 100000 is a valid integer, so this row tests the range of the size and not its parsing.
       EXPECT_EQ(game::PlayerDetails::boardsize, 0);
       MatchPanelNotShown(w);
     },
     kGoodPD, MatchPanelShown},
    {"GstWithoutTimer", Stage::Seeking, "GST", R"({"time":5})",
     [](OnlineWorld& w) {
       // Six seconds outlast the five given under the wrong key, so a countdown started by mistake
       // would have opened the playing screen by now.
       w.Advance(6.0);
       EXPECT_FALSE(w.Shown("MainCanvas/MultiplayerPlayingScreenBg"));
     },
     R"({"timer":"5"})",
     [](OnlineWorld& w) {
       // The countdown lasts 5 seconds; the extra 0.6 leaves room for the screen change.
       w.Advance(5.6);
       EXPECT_TRUE(w.Shown("MainCanvas/MultiplayerPlayingScreenBg"));
       EXPECT_EQ(game::PlayerDetails::gsttimer, 5);
     }},
    {"GstTimerNotAnInteger", Stage::Seeking, "GST", R"({"timer":"soon"})",
     [](OnlineWorld& w) {
       w.Advance(6.0);
       EXPECT_FALSE(w.Shown("MainCanvas/MultiplayerPlayingScreenBg"));
     },
     R"({"timer":5})",
     [](OnlineWorld& w) {
       w.Advance(5.6);
       EXPECT_TRUE(w.Shown("MainCanvas/MultiplayerPlayingScreenBg"));
     }},
    {"MourCellIndexNotAnArray", Stage::Playing, "MOUR",
     R"({"tos":"them-2","cellIndex":"[3,4]","cellType":"S","SOSDict":[],"soscnt":1})",
     [](OnlineWorld& w) {
       // The array here is wrapped in quotes, which makes it text. The tos key comes earlier and
       // is therefore kept.
       EXPECT_EQ(game::MoveResponse::tos, "them-2");
       EXPECT_FALSE(Placed(w, 3, 4));
       EXPECT_EQ(w.TextOf(kGreen + "PlayerTwoScore"), "0");
     },
     kGoodMOUR, GoodMoveApplied},
    {"MourSosDictNotAnArray", Stage::Playing, "MOUR",
     R"({"cellIndex":[3,4],"cellType":"S","SOSDict":{"sosDir":[1,0]},"soscnt":1,"tos":"them-2"})",
     [](OnlineWorld& w) {
       // Cell and letter were readable and came first, yet nothing is placed: the board is touched
       // after all the keys have been read.
       EXPECT_FALSE(Placed(w, 3, 4));
       EXPECT_EQ(w.TextOf(kGreen + "PlayerTwoScore"), "0");
     },
     kGoodMOUR, GoodMoveApplied},
    {"MourCellNotOnTheBoard", Stage::Playing, "MOUR",
     R"({"cellIndex":[7,0],"cellType":"S","SOSDict":[{"sosDir":[1,0],"oCellcubeindex":[1,1]}],"soscnt":1,"tos":"them-2"})",
     [](OnlineWorld& w) {
       // Indices end at 6, so column 7 is just off the board. The line through [1,1] would be
       // valid by itself; it is missing because the move's own cell is dealt with before its
       // lines.
       EXPECT_EQ(LinesOn(w, 1, 1), 0u);
       EXPECT_EQ(w.TextOf(kGreen + "PlayerTwoScore"), "0");
     },
     kGoodMOUR, GoodMoveApplied},
    {"MourSecondLineCellNotOnTheBoard", Stage::Playing, "MOUR",
     R"({"cellIndex":[3,4],"cellType":"O","SOSDict":[{"sosDir":[1,0],"oCellcubeindex":[3,4]},)"
     R"({"sosDir":[0,1],"oCellcubeindex":[3,-1]}],"soscnt":2,"tos":"them-2"})",
     [](OnlineWorld& w) {
       EXPECT_TRUE(Placed(w, 3, 4)) << "placed before the bad line stays";
       EXPECT_EQ(LinesOn(w, 3, 4), 1u) << "the first line stays";
       // The score comes last, after the letter and the lines. The second line's cell [3,-1] stops
       // the message, so soscnt 2 never reaches the screen.
       EXPECT_EQ(w.TextOf(kGreen + "PlayerTwoScore"), "0");
     },
     kGoodMOUR, GoodMoveApplied},
    {"MourSosCountNotAnInteger", Stage::Playing, "MOUR",
     R"({"cellIndex":[3,4],"cellType":"S","SOSDict":[],"soscnt":"one","tos":"them-2"})",
     [](OnlineWorld& w) {
       // Unlike a bad line cell, an unreadable count is found while the keys are read, so not even
       // the letter appears.
       EXPECT_FALSE(Placed(w, 3, 4));
       EXPECT_EQ(w.TextOf(kGreen + "PlayerTwoScore"), "0");
     },
     kGoodMOUR, GoodMoveApplied},
    {"MourLineDirectionNotIntegers", Stage::Playing, "MOUR",
     R"({"cellIndex":[3,4],"cellType":"O","SOSDict":[{"sosDir":["right",0],"oCellcubeindex":[3,4]}],"soscnt":1,"tos":"them-2"})",
     [](OnlineWorld& w) {
       // The direction's values are converted when the line is drawn, which is after the letter
       // was placed; hence a letter without a line or a score.
       EXPECT_TRUE(Placed(w, 3, 4));
       EXPECT_EQ(LinesOn(w, 3, 4), 0u);
       EXPECT_EQ(w.TextOf(kGreen + "PlayerTwoScore"), "0");
     },
     kGoodMOUR, GoodMoveApplied},
    {"MourUnknownLetterPlacesNothingButScores", Stage::Playing, "MOUR",
     R"({"cellIndex":[3,4],"cellType":"X","SOSDict":[],"soscnt":2,"tos":"them-2"})",
     [](OnlineWorld& w) {
       EXPECT_EQ(game::MoveResponse::cellType, "X") << "kept as received";
       EXPECT_FALSE(Placed(w, 3, 4));
       // An unknown letter is no failure for the rest of the message: with an empty SOSDict it
       // goes straight on to the score.
       EXPECT_EQ(w.TextOf(kGreen + "PlayerTwoScore"), "2");
     },
     kGoodMOUR, GoodMoveApplied},
    {"TstTimerNotANumber", Stage::Playing, "TST", R"({"tos":"me-1","timer":"ten"})",
     [](OnlineWorld& w) {
       EXPECT_EQ(game::TurnStartTimer::tosTST, "me-1");
       // The tos was stored, but the switch of turn waits for a usable timer, so the turn stays
       // with the opponent and the red ring stays empty.
       EXPECT_FALSE(PlayingController::isMyTurn) << "the turn is not switched";
       EXPECT_FLOAT_EQ(w.Ring(kRed, "RedAnim"), 0.f);
     },
     R"({"tos":"me-1","timer":10})",
     [](OnlineWorld& w) {
       EXPECT_TRUE(PlayingController::isMyTurn);
       EXPECT_FLOAT_EQ(w.Ring(kRed, "RedAnim"), 1.f);
     }},
    {"TsToWithoutTos", Stage::Playing, "TSTO", R"({"id":"them-2"})",
     [](OnlineWorld& w) { EXPECT_FLOAT_EQ(w.Ring(kGreen, "GreenAnim"), 1.f); }, R"({"tos":"them-2"})",
     [](OnlineWorld& w) { EXPECT_FLOAT_EQ(w.Ring(kGreen, "GreenAnim"), 0.f); }},
    {"RstWinCoinsNotAnInteger", Stage::Playing, "RST",
     R"({"win":{"_id":"me-1","un":"Me","pp":"4","soscnt":"3"},"wincoins":"lots","type":"win"})",
     [](OnlineWorld& w) {
       EXPECT_EQ(game::ResultTable::winUser.un, "Me");
       EXPECT_EQ(game::ResultTable::type, "") << "a key after the bad one is not read";
       ResultNotShown(w);
     },
     kGoodRST, ResultShown},
    {"RstEntryNotAnObject", Stage::Playing, "RST", R"({"wincoins":50,"lose":["them-2"],"type":"win"})",
     [](OnlineWorld& w) {
       // The coins precede the bad entry and are kept, while the panel opens after a fully read
       // message.
       EXPECT_EQ(game::ResultTable::wincoins, 50);
       ResultNotShown(w);
     },
     kGoodRST, ResultShown},
    {"RstEntryWithAForeignKey", Stage::Playing, "RST",
     R"({"win":{"_id":"me-1","un":"Me","pp":"4","soscnt":"3","coins":9},"wincoins":180})",
     [](OnlineWorld& w) { ResultNotShown(w); }, kGoodRST, ResultShown},
};

class OnlineFailureTest : public ::testing::TestWithParam<FailureCase> {
 protected:
  // A Playing row starts with the opponent on turn, because a move result places a letter only
  // while the device does not have the turn. The TST also fills the green ring, which the TSTO row
  // needs to see at 1 before it is emptied.
  void SetUp() override {
    world.StartAtHome();
    if (GetParam().stage == Stage::Playing) {
      world.StartMatch("Red", false);
      world.Deliver("TST", R"({"tos":"them-2","timer":10})");
    } else {
      world.Shell().myColor = "Red";
      world.Shell().WaitForOpponent();
    }
  }
  OnlineWorld world;
};

// Both messages go to the same world with no reset between them, so the good one has to work on
// whatever state the bad one left behind.
TEST_P(OnlineFailureTest, BadValueStopsThatMessageOnlyAndTheNextOneWorks) {
  const FailureCase& c = GetParam();
  world.Deliver(c.event, c.bad);
  c.afterBad(world);
  world.Deliver(c.event, c.good);
  c.afterGood(world);
}

// Row names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Messages, OnlineFailureTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
