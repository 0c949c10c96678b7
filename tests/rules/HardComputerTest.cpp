#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "rules/ComputerLevel.hpp"
#include "rules/ComputerOpponent.hpp"
#include "rules/EngineRandom.hpp"
#include "rules/HardComputer.hpp"
#include "rules/LineSearch.hpp"
#include "rules/Match.hpp"
#include "support/Position.hpp"
#include "support/Printers.hpp"
#include "support/ScriptedRandom.hpp"

namespace {

using rules::Board;
using rules::CellIndex;
using rules::ChooseHardComputerMove;
using rules::ComputerMove;
using rules::Letter;
using rules::Seat;
using rulestest::O;
using rulestest::Put;
using rulestest::S;
using rulestest::ScriptedRandom;

constexpr Letter kLetters[] = {Letter::S, Letter::O};

// A board drawn as rows of 'S', 'O' and '.', the top row first, as it looks on the screen.
Board Drawn(const std::vector<std::string>& rows) {
  const int side = static_cast<int>(rows.size());
  auto board = Board::Make(side, side);
  EXPECT_TRUE(board) << side;
  for (int row = 0; row < side; ++row) {
    for (int x = 0; x < side; ++x) {
      const char c = rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(x)];
      if (c == '.') continue;
      board->Place({x, side - 1 - row}, c == 'S' ? Letter::S : Letter::O, Seat::PlayerOne);
    }
  }
  return *board;
}

// The lines a move makes, found by the match's own line search on a copy.
int PointsOf(const Board& board, ComputerMove move, Board* after = nullptr) {
  Board next = board;
  EXPECT_EQ(next.Place(move.cell, move.letter, Seat::PlayerTwo), rules::PlaceResult::Placed)
      << rules::CellKey(move.cell);
  const int points = static_cast<int>(rules::FindLines(next, move.cell).Size());
  if (after) *after = next;
  return points;
}

bool OffersAPoint(const Board& board) {
  for (CellIndex cell : board.EmptyCells()) {
    for (Letter letter : kLetters) {
      if (PointsOf(board, {cell, letter}) > 0) return true;
    }
  }
  return false;
}

// Best play to the end by trying every letter in every cell: the points the player to move will
// still make minus the other's. Only for boards with a handful of empty cells.
int BestDifference(const Board& board) {
  if (board.Full()) return 0;
  int best = -1000;
  for (CellIndex cell : board.EmptyCells()) {
    for (Letter letter : kLetters) {
      Board next;
      const int points = PointsOf(board, {cell, letter}, &next);
      best = std::max(best, points > 0 ? points + BestDifference(next) : -BestDifference(next));
    }
  }
  return best;
}

int ValueOf(const Board& board, ComputerMove move) {
  Board next;
  const int points = PointsOf(board, move, &next);
  return points > 0 ? points + BestDifference(next) : -BestDifference(next);
}

bool IsLegal(const Board& board, const std::optional<ComputerMove>& move) {
  return move && board.IsEmpty(move->cell) && (move->letter == Letter::S || move->letter == Letter::O);
}

TEST(RulesHardComputer, WritesNoGiftWhereTheNormalComputerGivesAPointAway) {
  struct Case {
    const char* what;
    int side;
    std::vector<Put> position;
    std::vector<int> normalDraws;  // the letter draw, then the empty cell
  };
  // Each script makes the normal computer write a letter that hands the next player a line.
  const Case cases[] = {
      {"S _ S across the board", 7, {{{3, 3}, S}}, {1, 25}},              // S at [5,3]
      {"_ O S beside an O", 7, {{{3, 3}, O}}, {1, 24}},                    // S at [4,3]
      {"S O _ on a diagonal", 7, {{{0, 0}, S}}, {6, 7}},                   // O at [1,1]
      {"S _ S up the edge of a 9 x 9 board", 9, {{{8, 8}, S}}, {1, 62}},   // S at [8,6]
      {"an S beyond an O on a 5 x 5 board", 5, {{{2, 2}, O}, {{0, 0}, O}}, {1, 16}},  // S at [2,3]
      // Its scan answers the O pair with an S at [3,2], which scores nothing and sits beside [4,2].
      {"the scan's S beside another O", 7, {{{3, 3}, O}, {{3, 4}, O}, {{4, 2}, O}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto board = Board::Make(c.side, c.side);
    ASSERT_TRUE(board);
    rulestest::Write(*board, c.position);
    ASSERT_FALSE(OffersAPoint(*board)) << "the position itself must offer nothing";

    ScriptedRandom script(c.normalDraws);
    const auto normal = rules::ChooseComputerMove(*board, script);
    ASSERT_TRUE(IsLegal(*board, normal));
    Board afterNormal;
    ASSERT_EQ(PointsOf(*board, *normal, &afterNormal), 0);
    EXPECT_TRUE(OffersAPoint(afterNormal)) << "the normal computer's " << testing::PrintToString(*normal);

    for (unsigned seed = 0; seed < 40; ++seed) {
      std::mt19937 engine(seed);
      rules::EngineRandom random(engine);
      const auto hard = ChooseHardComputerMove(*board, random);
      ASSERT_TRUE(IsLegal(*board, hard)) << "seed " << seed;
      Board afterHard;
      EXPECT_EQ(PointsOf(*board, *hard, &afterHard), 0);
      EXPECT_FALSE(OffersAPoint(afterHard)) << "seed " << seed << ": " << testing::PrintToString(*hard);
    }
  }
}

TEST(RulesHardComputer, NeverLeavesAPointWhileASafeLetterExists) {
  // Positions met in play: both sides write safe letters at random until none are left. Short of
  // the end-game search the rule holds without exception; the search may sacrifice when it has
  // proved that better (see the parity positions below), so near the end it is left out here.
  const rules::HardComputerLimits noSearch{.searchFromEmpty = 0, .nodeBudget = 0};
  for (int side : {5, 7, 9}) {
    std::mt19937 engine(static_cast<unsigned>(side) * 31u);
    rules::EngineRandom random(engine);
    int checked = 0;
    for (int game = 0; game < 12; ++game) {
      Board board = *Board::Make(side, side);
      while (!board.Full()) {
        if (OffersAPoint(board)) break;
        bool safeExists = false;
        std::vector<ComputerMove> safe;
        for (CellIndex cell : board.EmptyCells()) {
          for (Letter letter : kLetters) {
            Board next;
            PointsOf(board, {cell, letter}, &next);
            if (!OffersAPoint(next)) safe.push_back({cell, letter});
          }
        }
        safeExists = !safe.empty();
        if (!safeExists) break;

        const bool searches = board.EmptyCount() <= rules::HardComputerLimits{}.searchFromEmpty;
        const auto hard = ChooseHardComputerMove(board, random, searches ? noSearch : rules::HardComputerLimits{});
        ASSERT_TRUE(IsLegal(board, hard));
        Board afterHard;
        PointsOf(board, *hard, &afterHard);
        ++checked;
        EXPECT_FALSE(OffersAPoint(afterHard))
            << side << " x " << side << ", " << board.FilledCount() << " filled: " << testing::PrintToString(*hard);

        const ComputerMove next = safe[static_cast<std::size_t>(random.Range(0, static_cast<int>(safe.size())))];
        board.Place(next.cell, next.letter, Seat::PlayerOne);
      }
    }
    EXPECT_GT(checked, 100) << side;
  }
}

TEST(RulesHardComputer, TakesTheMoveThatStartsTheLongestRun) {
  struct Case {
    const char* what;
    std::vector<Put> position;
    ComputerMove expected;
  };
  const Case cases[] = {
      // The normal computer would take [1,5], whose S were written first.
      {"two lines at once before one",
       {{{0, 5}, S}, {{2, 5}, S}, {{3, 1}, S}, {{5, 1}, S}, {{4, 0}, S}, {{4, 2}, S}},
       {{4, 1}, Letter::O}},
      {"two lines at once, later in the board's order",
       {{{0, 0}, S}, {{2, 0}, S}, {{3, 5}, S}, {{5, 5}, S}, {{4, 4}, S}, {{4, 6}, S}},
       {{4, 5}, Letter::O}},
  };
  for (const auto& c : cases) {
    ScriptedRandom random;  // a scoring move is never drawn at random
    const Board board = rulestest::Position(c.position);
    EXPECT_EQ(ChooseHardComputerMove(board, random), c.expected) << c.what;
    EXPECT_TRUE(random.asked.empty()) << c.what;
  }

  // Either letter at [2,2] makes one line, but only the O leaves [3,1] to score again: the S
  // comes first in the board's order and would end the run there.
  const Board conflict = Drawn({"OOSOO", "OSOOO", "OS.SO", "OOO.O", "OOOOO"});
  const rules::HardComputerLimits noSearch{.searchFromEmpty = 0, .nodeBudget = 0};
  for (const auto& limits : {noSearch, rules::HardComputerLimits{}}) {
    ScriptedRandom random;
    EXPECT_EQ(ChooseHardComputerMove(conflict, random, limits), (ComputerMove{{2, 2}, Letter::O}))
        << "searching from " << limits.searchFromEmpty << " empty cells";
  }
}

TEST(RulesHardComputer, EndGameSearchWinsTheRaceForTheLastSafeLetter) {
  // Nothing scores in these positions and some safe letters lose: the last safe letter falls to
  // the other side, which leaves this side to open a line. Best play is worked out here by trying
  // everything.
  const std::vector<std::string> positions[] = {
      {"OO.OO", "S.OOO", "S.O.O", "OS..S", "OOOSS"},
      {"OOOOO", "OS..O", "O.SOO", "S..OO", ".OOSO"},
      {"O..SO", "SS..S", "S.OOS", "SOOOO", "OOO.O"},
      {"OO.OO", "OOO.S", "O.O.S", "S..SO", "SSSOO"},
      {"OO.SO", "OOOSO", "OO.SS", "S.O.S", ".OO.S"},
      {"O..SO", "OOOSO", "OO..O", "S..OO", "OOSOO"},
  };
  for (const auto& rows : positions) {
    const Board board = Drawn(rows);
    SCOPED_TRACE(testing::PrintToString(rows));
    ASSERT_FALSE(OffersAPoint(board));
    const int best = BestDifference(board);
    ASSERT_GT(best, 0) << "this side can win";

    int losingSafe = 0;
    for (CellIndex cell : board.EmptyCells()) {
      for (Letter letter : kLetters) {
        Board next;
        PointsOf(board, {cell, letter}, &next);
        if (!OffersAPoint(next) && ValueOf(board, {cell, letter}) < best) ++losingSafe;
      }
    }
    ASSERT_GT(losingSafe, 0) << "a safe letter at random could lose";

    ScriptedRandom random({0, 0, 0});  // in case a fallback draws: the search should not need it
    const auto hard = ChooseHardComputerMove(board, random);
    ASSERT_TRUE(IsLegal(board, hard));
    EXPECT_EQ(ValueOf(board, *hard), best) << testing::PrintToString(*hard);
    EXPECT_TRUE(random.asked.empty());
  }
}

TEST(RulesHardComputer, EndGameSearchSacrificesOnlyWhenEverySafeLetterDoesWorse) {
  // One safe letter is left here, and taking it loses the race; giving a line away wins it.
  const Board board = Drawn({"SOOOS", "...SS", "...SO", "OOSSO", "OOOSS"});
  ASSERT_FALSE(OffersAPoint(board));
  const int best = BestDifference(board);
  int safeLetters = 0;
  for (CellIndex cell : board.EmptyCells()) {
    for (Letter letter : kLetters) {
      Board next;
      PointsOf(board, {cell, letter}, &next);
      if (OffersAPoint(next)) continue;
      ++safeLetters;
      ASSERT_LT(ValueOf(board, {cell, letter}), best) << "every safe letter must do worse";
    }
  }
  ASSERT_GT(safeLetters, 0);

  ScriptedRandom random;
  const auto hard = ChooseHardComputerMove(board, random);
  ASSERT_TRUE(IsLegal(board, hard));
  EXPECT_EQ(ValueOf(board, *hard), best) << testing::PrintToString(*hard);

  // Without the search the rule of thumb keeps to the safe letter.
  const rules::HardComputerLimits noSearch{.searchFromEmpty = 0, .nodeBudget = 0};
  ScriptedRandom oneSafe({0});
  const auto plain = ChooseHardComputerMove(board, oneSafe, noSearch);
  ASSERT_TRUE(IsLegal(board, plain));
  Board afterPlain;
  PointsOf(board, *plain, &afterPlain);
  EXPECT_FALSE(OffersAPoint(afterPlain));
}

TEST(RulesHardComputer, AlwaysAnswersALegalMoveOnAFullOrNearlyFullBoard) {
  {
    const Board full = Drawn({"SOSOS", "OSOSO", "SOSOS", "OSOSO", "SOSOS"});
    ScriptedRandom random;
    EXPECT_EQ(ChooseHardComputerMove(full, random), std::nullopt);
    EXPECT_TRUE(random.asked.empty());
  }
  {
    const Board lastCell = Drawn({"SOSOS", "OSOSO", "SO.OS", "OSOSO", "SOSOS"});
    std::mt19937 engine(3);
    rules::EngineRandom random(engine);
    const auto move = ChooseHardComputerMove(lastCell, random);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->cell, (CellIndex{2, 2}));
  }
  // Boards filled at random to a few empty cells, with the default limits and with a budget so
  // small that every search gives up: a move comes back either way.
  const rules::HardComputerLimits starved{.searchFromEmpty = 81, .nodeBudget = 1};
  for (int side : {5, 7, 9}) {
    std::mt19937 engine(static_cast<unsigned>(side));
    rules::EngineRandom random(engine);
    for (int trial = 0; trial < 20; ++trial) {
      Board board = *Board::Make(side, side);
      const int leave = 1 + trial % 18;
      while (board.EmptyCount() > leave) {
        const auto cell = *board.EmptyAt(random.Range(0, board.EmptyCount()));
        board.Place(cell, random.Range(0, 2) == 0 ? Letter::S : Letter::O, Seat::PlayerOne);
      }
      SCOPED_TRACE(testing::Message() << side << " x " << side << ", " << leave << " empty");
      EXPECT_TRUE(IsLegal(board, ChooseHardComputerMove(board, random)));
      EXPECT_TRUE(IsLegal(board, ChooseHardComputerMove(board, random, starved)));
    }
  }
}

TEST(RulesHardComputer, PlaysWholeMatchesLegallyAndRepeatsThemForTheSameSeed) {
  struct Case {
    int side;
    unsigned seed;
  };
  const Case cases[] = {{5, 1u}, {7, 2u}, {9, 3u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side << " x " << c.side << ", seed " << c.seed);
    std::vector<ComputerMove> firstRun;
    for (int run = 0; run < 2; ++run) {
      rules::Match match(*Board::Make(c.side, c.side));
      std::mt19937 hardEngine(c.seed);
      std::mt19937 normalEngine(c.seed + 100u);
      rules::EngineRandom hardRandom(hardEngine);
      rules::EngineRandom normalRandom(normalEngine);
      std::vector<ComputerMove> moves;
      while (!match.Over()) {
        const bool hardToMove = match.ToMove() == Seat::PlayerTwo;
        const auto move = hardToMove ? ChooseHardComputerMove(match.GetBoard(), hardRandom)
                                     : rules::ChooseComputerMove(match.GetBoard(), normalRandom);
        ASSERT_TRUE(IsLegal(match.GetBoard(), move));
        ASSERT_TRUE(match.Play(move->cell, move->letter).Accepted());
        moves.push_back(*move);
      }
      EXPECT_EQ(static_cast<int>(moves.size()), c.side * c.side);
      EXPECT_GT(match.Score(Seat::PlayerTwo), match.Score(Seat::PlayerOne));
      if (run == 0) firstRun = moves;
      else EXPECT_EQ(moves, firstRun);
    }
  }
}

TEST(RulesComputerLevel, NormalIsTheComputerThatWasAndHardTheNewOne) {
  const Board board = rulestest::Position({{{3, 3}, S}});
  ScriptedRandom normalScript({1, 25});
  ScriptedRandom plainScript({1, 25});
  EXPECT_EQ(rules::ChooseComputerMove(board, normalScript, rules::ComputerLevel::Normal),
            rules::ChooseComputerMove(board, plainScript));

  std::mt19937 a(9);
  std::mt19937 b(9);
  rules::EngineRandom hardRandom(a);
  rules::EngineRandom directRandom(b);
  EXPECT_EQ(rules::ChooseComputerMove(board, hardRandom, rules::ComputerLevel::Hard),
            ChooseHardComputerMove(board, directRandom));
}

}  // namespace
