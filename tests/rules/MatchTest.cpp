/*
 * Checks the rules of a match: who moves, who scores, when it ends and who wins. A move goes
 * through Match::Play, which answers with a report, and the tests compare that report with the
 * state the match shows afterwards. A completed line gives its mover a point and another turn; a
 * move without one passes the turn. Some matches start from an empty board, others from a prepared
 * position with a chosen seat to move and, in one test, points already given.
 */
#include <gtest/gtest.h>

#include <vector>

#include "rules/Match.hpp"
#include "support/Position.hpp"
#include "support/Printers.hpp"

namespace {

using rules::CellIndex;
using rules::Letter;
using rules::Match;
using rules::Outcome;
using rules::PlaceResult;
using rules::Seat;
using rulestest::O;
using rulestest::S;

constexpr Seat kOne = Seat::PlayerOne;
constexpr Seat kTwo = Seat::PlayerTwo;

// One move of a scripted match and everything the match must say after it.
struct Step {
  CellIndex at;
  Letter letter;
  Seat mover;
  int points;  // lines this move completes
  bool keepsTurn;
  int scoreOne;
  int scoreTwo;
};

// Plays the steps on the caller's match, so a test can call it again to continue the same game.
// Failed checks do not stop it, and a wrong turn early on makes later steps fail too: read the
// first failure first.
void Play(Match& match, const std::vector<Step>& steps) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    const auto report = match.Play(s.at, s.letter);
    SCOPED_TRACE(testing::Message() << "move " << i + 1 << " at " << rules::CellKey(s.at));
    EXPECT_EQ(report.placed, PlaceResult::Placed);
    EXPECT_EQ(report.mover, s.mover);
    EXPECT_EQ(static_cast<int>(report.lines.Size()), s.points);
    EXPECT_EQ(report.keepsTurn, s.keepsTurn);
    EXPECT_EQ(match.ToMove(), s.keepsTurn ? s.mover : rules::OtherSeat(s.mover));
    EXPECT_EQ(match.Score(kOne), s.scoreOne);
    EXPECT_EQ(match.Score(kTwo), s.scoreTwo);
  }
}

// Move 3 scores, so the first seat also makes move 4, which completes nothing and hands over the
// turn. Move 7 puts an O at [2,2] between [1,1] and [3,3] and between [1,3] and [3,1], worth two
// points; with move 8 the second seat reaches 3.
TEST(RulesMatch, ALineScoresForTheMoverWhoeverWroteTheOtherLettersAndKeepsTheTurn) {
  Match match;
  Play(match, {
                  {{1, 1}, S, kOne, 0, false, 0, 0},
                  {{2, 1}, O, kTwo, 0, false, 0, 0},
                  {{3, 1}, S, kOne, 1, true, 1, 0},  // closes on the other seat's O
                  {{5, 5}, O, kOne, 0, false, 1, 0},
                  {{1, 3}, S, kTwo, 0, false, 1, 0},
                  {{3, 3}, S, kOne, 0, false, 1, 0},
                  {{2, 2}, O, kTwo, 2, true, 1, 2},  // both diagonals at once
                  {{2, 3}, O, kTwo, 1, true, 1, 3},  // [1,3]-[2,3]-[3,3]
                  {{6, 6}, S, kTwo, 0, false, 1, 3},
              });
  EXPECT_EQ(match.GetBoard().SeatAt({3, 1}), kOne);
  EXPECT_EQ(match.GetBoard().SeatAt({2, 2}), kTwo);
  // The second seat leads 3 to 1, but a lead decides nothing while cells are empty.
  EXPECT_EQ(match.Result(), Outcome::InProgress);
}

TEST(RulesMatch, ARefusedMoveChangesNothing) {
  Match match;
  Play(match, {{{0, 0}, S, kOne, 0, false, 0, 0}, {{1, 0}, O, kTwo, 0, false, 0, 0}});

  struct Case {
    CellIndex at;
    Letter letter;
    PlaceResult expected;
  };
  // Each case breaks one rule only: no letter on an empty cell, a letter on a filled cell, and a
  // letter in column 7, one past the last.
  const Case cases[] = {
      {{2, 0}, Letter::None, PlaceResult::NoLetter},
      {{1, 0}, S, PlaceResult::CellFilled},
      {{7, 0}, S, PlaceResult::OutsideBoard},
  };
  for (const auto& c : cases) {
    const auto report = match.Play(c.at, c.letter);
    EXPECT_EQ(report.placed, c.expected);
    EXPECT_FALSE(report.Accepted());
    EXPECT_EQ(report.mover, kOne);
    EXPECT_TRUE(report.lines.Empty());
    // A refused move reports that the turn is kept although no line was made, so this flag alone
    // does not mean that the mover scored.
    EXPECT_TRUE(report.keepsTurn);
    EXPECT_EQ(match.ToMove(), kOne);
    EXPECT_EQ(match.GetBoard().FilledCount(), 2);
  }
  // The seat to move can still take the line that was waiting for it.
  Play(match, {{{2, 0}, S, kOne, 1, true, 1, 0}});
}

// A 3 x 3 game where the only O sits in the middle of the bottom row, so the only possible line is
// the bottom row itself, scored by whoever writes its third letter.
std::vector<CellIndex> FillOrder() {
  // The row closes on the third move. The seats alternate until then, so that move belongs to
  // whoever moved first, and the six moves after it add no line.
  return {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
}

TEST(RulesMatch, TheFullBoardIsWonOnPointsOrDrawn) {
  struct Case {
    const char* what;
    Seat first;
    bool withO;
    Outcome outcome;
  };
  const Case cases[] = {
      {"first seat closes the row", kOne, true, Outcome::PlayerOneWins},
      {"second seat moved first and closes the row", kTwo, true, Outcome::PlayerTwoWins},
      {"no O, no line", kOne, false, Outcome::Draw},
      {"no first mover given means the first seat", Seat::None, true, Outcome::PlayerOneWins},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto board = rules::Board::Make(3, 3);
    ASSERT_TRUE(board);
    Match match(*board, c.first);
    const auto order = FillOrder();
    for (std::size_t i = 0; i < order.size(); ++i) {
      // Checked before every move, the ninth included: the only point falls on move 3, yet the
      // result stays open until the board is full.
      EXPECT_EQ(match.Result(), Outcome::InProgress);
      const Letter letter = c.withO && order[i] == CellIndex{1, 0} ? O : S;
      const auto report = match.Play(order[i], letter);
      ASSERT_TRUE(report.Accepted());
      EXPECT_EQ(report.boardFull, i + 1 == order.size());
    }
    EXPECT_TRUE(match.Over());
    EXPECT_EQ(match.Result(), c.outcome);
    EXPECT_EQ(match.Score(kOne) + match.Score(kTwo), c.withO ? 1 : 0);
    // No seat is a valid question to ask, and its score is 0.
    EXPECT_EQ(match.Score(Seat::None), 0);
  }
}

// The prepared board already holds three finished lines: the top row, the left column and the
// diagonal from [0,0] to [2,2]. They earn nothing, because only lines completed by a move played
// in this match count, so the score is 3 and not 6.
TEST(RulesMatch, AScoringLastMoveEndsTheMatchWithTheMoverAhead) {
  auto board = rules::Board::Make(3, 3);
  ASSERT_TRUE(board);
  rulestest::Write(*board, {{{0, 0}, S},
                            {{1, 0}, O},
                            {{0, 1}, O},
                            {{1, 1}, O},
                            {{2, 1}, O},
                            {{0, 2}, S},
                            {{1, 2}, O},
                            {{2, 2}, S}});
  Match match(*board, kTwo);
  const auto report = match.Play({2, 0}, S);  // closes the column, the bottom row and the diagonal
  EXPECT_EQ(report.lines.Size(), 3u);
  EXPECT_TRUE(report.boardFull);
  // The turn stays with the scorer even though no cell is left to write in. Whether play goes on
  // is for Over to say, not this flag.
  EXPECT_TRUE(report.keepsTurn);
  EXPECT_EQ(match.Result(), Outcome::PlayerTwoWins);
  EXPECT_EQ(match.Score(kTwo), 3);
}

// A match taken up mid-way keeps counting from the points it was given, for the seat it was given.
TEST(RulesMatch, AMatchTakenUpWhereItStandsCountsOnFromItsPoints) {
  struct Case {
    const char* what;
    Seat toMove;
    int one, two;  // points given
    CellIndex at;
    Letter letter;
    int expectOne, expectTwo;
    Seat expectToMove;
  };
  // S [0,0], O [1,0] already written; [2,0] takes the line.
  const Case cases[] = {
      {"the second seat closes the row", kTwo, 4, 2, {2, 0}, S, 4, 3, kTwo},
      {"the first seat closes the row", kOne, 4, 2, {2, 0}, S, 5, 2, kOne},
      {"a move without a line passes the turn", kOne, 4, 2, {3, 3}, S, 4, 2, kTwo},
      {"negative points count as none", kOne, -3, -1, {2, 0}, S, 1, 0, kOne},
  };
  // The points are taken as given and not checked against the letters: two letters without a line
  // stand beside a score of 4 to 2. Negative points are raised to 0 before the move counts, so -3
  // and one line make 1, not -2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rules::Board board;
    rulestest::Write(board, {{{0, 0}, S}, {{1, 0}, O}});
    Match match(board, c.toMove, c.one, c.two);
    const auto report = match.Play(c.at, c.letter);
    ASSERT_TRUE(report.Accepted());
    EXPECT_EQ(report.mover, c.toMove);
    EXPECT_EQ(match.Score(kOne), c.expectOne);
    EXPECT_EQ(match.Score(kTwo), c.expectTwo);
    EXPECT_EQ(match.ToMove(), c.expectToMove);
  }
}

// Only the two totals are seen here, so 0 to 0 is a draw, whereas a match without points that
// still has empty cells reports InProgress.
TEST(RulesMatch, PointsAloneDecideTheResult) {
  EXPECT_EQ(rules::OutcomeOfPoints(3, 2), Outcome::PlayerOneWins);
  EXPECT_EQ(rules::OutcomeOfPoints(0, 1), Outcome::PlayerTwoWins);
  EXPECT_EQ(rules::OutcomeOfPoints(5, 5), Outcome::Draw);
  EXPECT_EQ(rules::OutcomeOfPoints(0, 0), Outcome::Draw);
}

}  // namespace
