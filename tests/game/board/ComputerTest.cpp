/*
 * Checks the computer opponent on the real game scene: which move it picks, how long it waits and
 * how a match against it ends. Tests set up a position with BoardWorld::Put, which neither scores
 * nor changes the turn. Tests of the choice then call StartCompTurn directly and see the move at
 * once, while tests of timing tap cells and advance the headless clock. The driver's state is
 * partly static and shared between matches, so StartMatch has to run before each new position.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BoardWorld.hpp"
#include "engine/store/PrefStore.hpp"
#include "game/GameRandom.hpp"
#include "game/board/BoardSnapshot.hpp"
#include "rules/LineSearch.hpp"

namespace game::test {
namespace {

// The values that a cell's celltype and the driver's two selectors hold, kept short for the tables
// below.
constexpr std::string_view S = "S_Selector";
constexpr std::string_view O = "O_Selector";

// A letter to put on the board before the computer moves. It is a different type from
// rules::Letter, which BestReply uses with its full name.
struct Letter {
  int x, y;
  std::string_view letter;
};

// The order of filled matters, since the computer's scan starts from the oldest filled cell. The
// expected points are what the computer alone has scored.
struct ScanCase {
  const char* name;
  std::vector<Letter> filled;  // oldest first
  CubeIndex expectedCell;
  std::string_view expectedLetter;
  int expectedPoints;
};

class ComputerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed seed makes the random moves and pauses the same in each run.
    GameRandom::Seed(1234);
    world.StartMatch(/*computer=*/true);
  }

  // The computer's turn as the turn switch leaves it: green to move, the person's taps ignored.
  void ComputersTurn() {
    PlayingController::currentPlayer = "PlayerTwo";
    PlayingController::isMyTurn = false;
  }

  // Keys of the cells filled after the first `from`, in fill order.
  std::vector<std::string> FilledSince(std::size_t from) {
    // Passing the number of letters a test put down leaves the moves made since. A count at or
    // past the end gives an empty list.
    std::vector<std::string> keys;
    std::size_t i = 0;
    for (const auto& [key, cell] : world.Driver().filledCells)
      if (i++ >= from) keys.push_back(key);
    return keys;
  }

  BoardWorld world;
};

// In the second case S [3,2], O [3,3], S [3,4] is one line. In the fourth, O at [1,0] would score,
// but the scan meets the O at [3,3] first and settles for S at [3,2] with no point. In the last,
// [3,4] and [4,3] both complete a line from [3,3], and the step along y is tried first.
const ScanCase kScanCases[] = {
    {"an O between two S's", {{0, 0, S}, {2, 0, S}}, {1, 0}, O, 1},
    {"an S beyond an O with an S beside it", {{3, 3, O}, {3, 4, S}}, {3, 2}, S, 1},
    {"an S beyond an O with an O beside it, scoring nothing", {{3, 3, O}, {3, 4, O}}, {3, 2}, S, 0},
    {"the oldest filled cell wins over a better move",
     {{3, 3, O}, {3, 4, O}, {0, 0, S}, {2, 0, S}},
     {3, 2},
     S,
     0},
    {"the direction order breaks ties on one cell", {{3, 3, S}, {3, 5, S}, {5, 3, S}}, {3, 4}, O, 1},
};

TEST_F(ComputerTest, TheCompletingScanMakesTheFirstMoveItMeets) {
  for (const auto& c : kScanCases) {
    SCOPED_TRACE(c.name);
    world.StartMatch(true);
    for (const auto& l : c.filled) world.Put(l.x, l.y, l.letter, "PlayerOne");
    ComputersTurn();

    world.Driver().StartCompTurn();

    const std::vector<std::string> placed = FilledSince(c.filled.size());
    // One letter even where it scored, because the next move waits for a pause. The assertion also
    // guards the index below.
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0], c.expectedCell.ToString());
    Cell& cell = world.CellAt(c.expectedCell.x, c.expectedCell.y);
    EXPECT_EQ(cell.celltype, c.expectedLetter);
    EXPECT_EQ(cell.Owner().Tag(), "PlayerTwo");
    EXPECT_EQ(world.Driver().oppSelector, c.expectedLetter);
    EXPECT_EQ(PlayingController::PlayerTwoSOS, c.expectedPoints);
  }
}

// The most points the person could take with one letter on the board as it stands, counted by the
// rules' line search over every empty cell and both letters.
int BestReply(PlayingController& driver) {
  const RectGrid& grid = *driver.gridInstace;
  const auto board = SnapshotBoard(grid.cols, grid.rows, driver.allCells, driver.filledCells);
  if (!board) return -1;
  int best = 0;
  for (rules::CellIndex cell : board->EmptyCells()) {
    for (rules::Letter letter : {rules::Letter::S, rules::Letter::O}) {
      // Each try starts from a fresh copy, so letters from earlier tries cannot add lines.
      rules::Board next = *board;
      next.Place(cell, letter, rules::Seat::PlayerOne);
      best = std::max(best, static_cast<int>(rules::FindLines(next, cell).Size()));
    }
  }
  return best;
}

struct LevelCase {
  const char* name;
  rules::ComputerLevel level;
  bool givesAPointAway;
};

// O at [3,3] (oldest), O at [3,4], O at [4,2], nothing to complete. The normal computer's scan
// meets [3,3] first and writes S at [3,2], so S [3,2] O [4,2] _ [5,2] hands the person a point;
// the hard one leaves no line open.
TEST_F(ComputerTest, OnlyTheHardComputerKeepsFromGivingAPointAway) {
  const LevelCase cases[] = {
      {"normal", rules::ComputerLevel::Normal, true},
      {"hard", rules::ComputerLevel::Hard, false},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.name);
    world.StartMatch(true);
    world.Driver().computerLevel = c.level;
    world.Put(3, 3, O, "PlayerOne");
    world.Put(3, 4, O, "PlayerOne");
    world.Put(4, 2, O, "PlayerOne");
    ComputersTurn();
    // Without an S on the board no single letter completes a line. A reply worth a point later on
    // must therefore come from the computer's own move.
    ASSERT_EQ(BestReply(world.Driver()), 0) << "nothing to take before the computer moves";

    world.Driver().StartCompTurn();

    ASSERT_EQ(FilledSince(3).size(), 1u);
    EXPECT_EQ(PlayingController::PlayerTwoSOS, 0);
    EXPECT_EQ(PlayingController::currentPlayer, "PlayerOne") << "a move that scores nothing passes the turn";
    if (c.givesAPointAway) {
      EXPECT_EQ(FilledSince(3)[0], "[3,2]");
      EXPECT_EQ(world.CellAt(3, 2).celltype, S);
      EXPECT_EQ(BestReply(world.Driver()), 1);
    } else {
      // The hard computer's cell is left open here; what counts is that no reply to it scores.
      EXPECT_EQ(BestReply(world.Driver()), 0) << "the hard computer wrote " << FilledSince(3)[0];
    }
  }
}

TEST_F(ComputerTest, AScoringComputerMovesAgainAfterAPause) {
  world.Put(0, 0, S, "PlayerOne");
  world.Put(2, 0, S, "PlayerOne");
  ComputersTurn();
  // O at [1,0] completes the line. This first move comes without a pause because the call is
  // direct.
  world.Driver().StartCompTurn();
  ASSERT_EQ(PlayingController::PlayerTwoSOS, 1);
  EXPECT_EQ(PlayingController::currentPlayer, "PlayerTwo");
  EXPECT_FALSE(PlayingController::isMyTurn);

  // The pause lasts at least one second, so 0.99 is too early for a fourth letter.
  world.runner->Advance(0.99);
  EXPECT_EQ(world.Driver().filledCells.Size(), 3u);
  // The total of 1.52 is past the longest pause of 1.5, but too short for a second pause to run
  // out as well, so exactly one letter is added.
  world.runner->Advance(0.53);
  EXPECT_EQ(world.Driver().filledCells.Size(), 4u);
}

TEST_F(ComputerTest, WithNothingToCompleteItWritesARandomLetterIntoARandomEmptyCell) {
  world.Put(3, 3, S, "PlayerOne");
  ComputersTurn();
  world.Driver().StartCompTurn();
  const std::vector<std::string> placed = FilledSince(1);
  ASSERT_EQ(placed.size(), 1u);
  Cell* cell = world.Driver().allCells.Find(placed[0]);
  EXPECT_TRUE(cell->celltype == S || cell->celltype == O);
  // Of the 49 cells, the S and the computer's letter have taken two.
  EXPECT_EQ(world.Driver().emptyCells.Size(), 47u);
}

TEST_F(ComputerTest, TheSameSeedReplaysTheSameRandomMove) {
  auto play = [&] {
    world.StartMatch(true);
    world.Put(3, 3, S, "PlayerOne");
    ComputersTurn();
    // Seeded right before the move, so whatever the match setup draws cannot shift the sequence.
    GameRandom::Seed(99);
    world.Driver().StartCompTurn();
    // If nothing was placed, at throws and fails the test instead of reading past the end.
    const std::string key = FilledSince(1).at(0);
    return key + world.Driver().allCells.Find(key)->celltype;
  };
  EXPECT_EQ(play(), play());
}

TEST_F(ComputerTest, PausesBetweenOneAndOneAndAHalfSecondsBeforeEachMove) {
  world.TapLetter("O");
  double longest = 0;
  double shortest = 10;
  int measured = 0;
  // A move on which the person scores gives no pause to measure, so up to twelve moves are tried
  // for six measurements.
  for (int move = 0; move < 12 && measured < 6; ++move) {
    if (!PlayingController::isMyTurn) world.runner->Advance(2.0);  // let a scoring computer finish its moves
    Cell* next = world.Driver().emptyCells.At(0);
    ASSERT_TRUE(world.TapCell(next->index.x, next->index.y));
    if (PlayingController::isMyTurn) continue;  // the person scored and moves again
    // Taken after the person's letter is down, so the next rise in the count is the computer's
    // move.
    const std::size_t mine = world.Driver().filledCells.Size();
    const double start = world.Engine().clock.NowSeconds();
    // The five second limit ends the wait if the computer never moves, and the upper bound below
    // then fails.
    while (world.Driver().filledCells.Size() == mine && world.Engine().clock.NowSeconds() - start < 5.0) {
      // The person's taps are ignored while the computer thinks.
      Cell* other = world.Driver().emptyCells.At(world.Driver().emptyCells.Size() - 1);
      // The tap also steps a frame, which is what moves the clock on in this loop.
      world.TapCell(other->index.x, other->index.y);
      // The computer may write into this very cell during the tap, so the test checks that it is
      // not the person's rather than that it is empty.
      EXPECT_NE(other->Owner().Tag(), "PlayerOne");
    }
    const double pause = world.Engine().clock.NowSeconds() - start;
    longest = std::max(longest, pause);
    shortest = std::min(shortest, pause);
    ++measured;
  }
  // With no measurement, shortest would still be 10 and longest 0, and both bounds below would
  // pass.
  ASSERT_GT(measured, 0);
  EXPECT_GE(shortest, 1.0 - 1e-6);
  // Moves happen on whole frames, so the upper bound allows two frames beyond 1.5 seconds.
  EXPECT_LE(longest, 1.5 + 2 * world.runner->FrameSeconds());
}

TEST_F(ComputerTest, APersonsScoringMoveKeepsTheTurn) {
  world.Put(0, 0, S, "PlayerOne");
  world.Put(1, 0, O, "PlayerOne");
  world.TapLetter("S");
  world.TapCell(2, 0);
  EXPECT_EQ(PlayingController::playerOneSOS, 1);
  EXPECT_TRUE(PlayingController::isMyTurn);
  // Two seconds is longer than any pause, so a computer move started by mistake would show as a
  // fourth letter.
  world.runner->Advance(2.0);
  EXPECT_EQ(world.Driver().filledCells.Size(), 3u);
  EXPECT_EQ(PlayingController::currentPlayer, "PlayerOne");
}

TEST_F(ComputerTest, TheComputersTurnKeepsThePersonsRedButtons) {
  world.TapLetter("S");
  world.TapCell(3, 3);
  ASSERT_FALSE(PlayingController::isMyTurn);
  // The red pictures and full opacity must hold during the computer's turn, not just return after
  // it.
  EXPECT_EQ(world.ButtonRenderer("S")->sprite.Path(), "Sprites/RedS");
  EXPECT_FLOAT_EQ(world.ButtonRenderer("S")->color.a, 1.f);
  // By 1.6 seconds the pause is over. Two letters cannot form a line, so the computer cannot score
  // and the turn is sure to come back.
  world.runner->Advance(1.6);
  EXPECT_TRUE(PlayingController::isMyTurn);
  EXPECT_EQ(PlayingController::currentPlayer, "PlayerOne");
  EXPECT_EQ(world.Driver().filledCells.Size(), 2u);
}

TEST_F(ComputerTest, AMoveThatOutlivesItsMatchPlacesNothing) {
  world.TapLetter("S");
  world.TapCell(3, 3);
  ASSERT_FALSE(PlayingController::isMyTurn);
  // The shell's reset on the way home, before the computer's pause is over.
  world.Grid().ClearGrid();
  PlayingController::currentPlayer.clear();
  world.runner->Advance(1.6);
  EXPECT_TRUE(world.Driver().filledCells.Empty());

  // Reset and a new match at once: the old pause must not move for the person.
  world.StartMatch(true);
  world.TapLetter("S");
  world.TapCell(3, 3);
  world.runner->Advance(0.5);
  world.StartMatch(true);
  // The old pause has now had 0.5 + 1.2 = 1.7 seconds, more than its longest. The person is to
  // move in the new match, so any letter on the board would come from the old one.
  world.runner->Advance(1.2);
  EXPECT_TRUE(world.Driver().filledCells.Empty());
  EXPECT_EQ(PlayingController::currentPlayer, "PlayerOne");
  EXPECT_TRUE(PlayingController::isMyTurn);
}

TEST_F(ComputerTest, ACallAfterAResetPlacesNothing) {
  world.Grid().ClearGrid();
  PlayingController::currentPlayer.clear();
  // Called directly, so it is StartCompTurn itself, not a cancelled pause, that has to notice
  // there is no match.
  world.Driver().StartCompTurn();
  EXPECT_TRUE(world.Driver().filledCells.Empty());
}

// Plays a whole match against the computer: the person always writes O into the first empty cell.
void PlayToTheEnd(BoardWorld& world) {
  world.TapLetter("O");
  // The guard bounds the loop in case a turn never comes back. On the computer's turn a single
  // frame is stepped, so the person goes on as soon as the move is made.
  for (int guard = 0; guard < 20000 && !world.Driver().emptyCells.Empty(); ++guard) {
    if (PlayingController::isMyTurn) {
      Cell* next = world.Driver().emptyCells.At(0);
      world.TapCell(next->index.x, next->index.y);
    } else {
      world.runner->Step();
    }
  }
  // A failed ASSERT leaves only this function, and the calling test carries on.
  ASSERT_TRUE(world.Driver().emptyCells.Empty());
}

TEST_F(ComputerTest, AWholeMatchEndsWithTheResultOfThePoints) {
  PlayToTheEnd(world);
  // The points are the lines drawn in each colour, not the counters the driver keeps.
  const int you = world.LinesDrawn("Sprites/RedLine");
  const int computer = world.LinesDrawn("Sprites/GreenLine");
  // Without any line drawn, the comparison of points would only cover an empty draw.
  EXPECT_GT(you + computer, 0);
  // The result panel opens three seconds after the last letter: still closed at 2.9, open at 3.05.
  world.runner->Advance(2.9);
  EXPECT_FALSE(world.Shell().gameoverPanel->ActiveSelf());
  world.runner->Advance(0.15);
  ASSERT_TRUE(world.Shell().gameoverPanel->ActiveSelf());
  auto& d = world.Driver();
  const std::string expected = you > computer ? "You Win!!!" : computer > you ? "Computer Win!!!" : "Match Draw...";
  EXPECT_EQ(d.winText->text, expected);
  EXPECT_EQ(d.redSOS->text, std::to_string(you));
  EXPECT_EQ(d.greenSOS->text, std::to_string(computer));
  EXPECT_EQ(d.redSOSLabel->text, "You");
  EXPECT_EQ(d.greenSOSLabel->text, "Computer");
  EXPECT_TRUE(d.winDisplay->ActiveSelf());
  const int wins = you > computer ? 1 : 0;
  // The default of -1 tells a count that was never stored from a stored 0, which is expected after
  // a loss or a draw.
  EXPECT_EQ(world.Engine().GetPrefs().GetInt("TotalWin", -1), wins);
  EXPECT_EQ(d.totalWinTxt->text, std::to_string(wins));
}

TEST_F(ComputerTest, AFirstWinIsCountedAndShownAsOne) {
  // Every cell but [2,0] is an O except the S at [0,0]; the person's S there wins 1 : 0.
  for (const auto& [key, cell] : world.Grid().cells()) {
    const CubeIndex at = cell->index;
    if (at == CubeIndex{2, 0}) continue;
    // The seats alternate by row to fill the board; this scores nothing, as Put does no line
    // check.
    world.Put(at.x, at.y, at == CubeIndex{0, 0} ? S : O, at.y % 2 ? "PlayerOne" : "PlayerTwo");
  }
  world.TapLetter("S");
  // This fills the last empty cell, so the move both scores S [0,0], O [1,0], S [2,0] and ends the
  // match. No other S is on the board, so it is the only line.
  world.TapCell(2, 0);
  ASSERT_EQ(PlayingController::playerOneSOS, 1);
  world.runner->Advance(3.05);
  auto& d = world.Driver();
  EXPECT_EQ(d.winText->text, "You Win!!!");
  EXPECT_EQ(world.Engine().GetPrefs().GetInt("TotalWin", -1), 1);
  EXPECT_EQ(d.totalWin, 1);
  EXPECT_TRUE(d.winDisplay->ActiveSelf());
  EXPECT_EQ(d.totalWinTxt->text, "1");
}

}  // namespace
}  // namespace game::test
