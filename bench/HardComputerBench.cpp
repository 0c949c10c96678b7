// The hard computer against the normal one and against a plain two-ply search, on every board size
// the device offers, with the time each hard move takes. Every match is seeded, so a run repeats.
//
//   hard-computer [matches per size, default 1000]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "rules/Board.hpp"
#include "rules/ComputerOpponent.hpp"
#include "rules/EngineRandom.hpp"
#include "rules/HardComputer.hpp"
#include "rules/Match.hpp"

namespace {

using rules::Board;
using rules::CellIndex;
using rules::ComputerMove;
using rules::Letter;
using rules::Seat;

using Engine = std::mt19937;
using Chooser = std::function<std::optional<ComputerMove>(const Board&, rules::Random&)>;

// A plain search two moves deep (a scoring move keeps the turn, so both may be one seat's), valued
// by the points made; ties are broken at random.
class TwoPly {
 public:
  // Copies the board into letters_, where Try() can write and take back letters without touching
  // the match. All moves that share the highest value are kept, and one is drawn. A full board
  // gives no move.
  std::optional<ComputerMove> operator()(const Board& board, rules::Random& random) {
    cols_ = board.Cols();
    rows_ = board.Rows();
    letters_.assign(static_cast<std::size_t>(cols_ * rows_), Letter::None);
    for (int y = 0; y < rows_; ++y) {
      for (int x = 0; x < cols_; ++x) letters_[Slot({x, y})] = board.LetterAt({x, y});
    }
    std::vector<ComputerMove> best;
    // Lies below any real value: a letter completes at most 8 lines, so a two-move sum cannot come
    // near -1000.
    int bestValue = -1000;
    ForEachMove([&](CellIndex c, Letter l) {
      const int value = Try(c, l, 1);
      if (value > bestValue) {
        bestValue = value;
        best.clear();
      }
      if (value == bestValue) best.push_back({c, l});
    });
    if (best.empty()) return std::nullopt;
    const int k = random.Range(0, static_cast<int>(best.size()));
    // The clamp keeps the index valid whether or not the range's upper bound can be drawn.
    return best[static_cast<std::size_t>(std::clamp(k, 0, static_cast<int>(best.size()) - 1))];
  }

 private:
  int Slot(CellIndex c) const { return c.y * cols_ + c.x; }
  Letter At(CellIndex c) const {
    // Cells off the board read as empty, so LinesIf() can look two steps out from an edge without
    // checks of its own.
    if (c.x < 0 || c.y < 0 || c.x >= cols_ || c.y >= rows_) return Letter::None;
    return letters_[Slot(c)];
  }
  // Counts the S-O-S lines a letter at c would complete. An S is the end of a line and looks in
  // all 8 directions. An O is the middle, and since kDirs lists opposites side by side, even
  // entries alone are used: an O between two S in a row counts once, not twice.
  int LinesIf(CellIndex c, Letter l) const {
    static constexpr CellIndex kDirs[] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    int lines = 0;
    for (int i = 0; i < 8; ++i) {
      const CellIndex d = kDirs[i];
      if (l == Letter::S && At(c + d) == Letter::O && At(c + d + d) == Letter::S) ++lines;
      if (l == Letter::O && i % 2 == 0 && At(c + d) == Letter::S && At(c - d) == Letter::S) ++lines;
    }
    return lines;
  }
  // Reads letters_ as it stands, so a nested walk skips the cell Try() has just filled.
  template <class Visit>
  void ForEachMove(Visit visit) {
    for (int y = 0; y < rows_; ++y) {
      for (int x = 0; x < cols_; ++x) {
        if (letters_[Slot({x, y})] != Letter::None) continue;
        visit(CellIndex{x, y}, Letter::S);
        visit(CellIndex{x, y}, Letter::O);
      }
    }
  }
  // The value of writing l at c for its writer, with `depth` more moves looked at after it.
  int Try(CellIndex c, Letter l, int depth) {
    // Points are counted while the cell is still empty; the letter is then written for the nested
    // search and removed before returning, so letters_ ends as it began.
    const int points = LinesIf(c, l);
    letters_[Slot(c)] = l;
    int after = 0;
    if (depth > 0) {
      int bestNext = -1000;
      ForEachMove([&](CellIndex nc, Letter nl) { bestNext = std::max(bestNext, Try(nc, nl, depth - 1)); });
      // A scoring move keeps the turn, so the best next value is added; otherwise it belongs to
      // the other seat and is subtracted. Scoring 1 with a best follow-up of 2 gives 3, while
      // scoring 0 gives -2. With no cell left, nothing is added.
      if (bestNext > -1000) after = points > 0 ? bestNext : -bestNext;
    }
    letters_[Slot(c)] = Letter::None;
    return points + after;
  }

  int cols_ = 0;
  int rows_ = 0;
  std::vector<Letter> letters_;
};

// Results seen from the hard computer's side, for one opponent on one board size.
struct Tally {
  int wins = 0;
  int draws = 0;
  int losses = 0;
  std::vector<double> hardMoveMs;
};

// One match; the hard computer sits in PlayerOne when hardFirst, else in PlayerTwo.
void PlayMatch(int side, unsigned seed, bool hardFirst, const Chooser& other, Tally& tally) {
  rules::Match match(*Board::Make(side, side));
  Engine hardEngine(seed);
  // Each side draws from its own engine with a different seed, so the number of draws one makes
  // does not shift the other's.
  Engine otherEngine(seed ^ 0x5bd1e995u);
  rules::EngineRandom hardRandom(hardEngine);
  rules::EngineRandom otherRandom(otherEngine);
  const Seat hardSeat = hardFirst ? Seat::PlayerOne : Seat::PlayerTwo;
  while (!match.Over()) {
    std::optional<ComputerMove> move;
    if (match.ToMove() == hardSeat) {
      // The clock runs around the hard computer's choice alone; playing the move and the
      // opponent's search are left out.
      const auto start = std::chrono::steady_clock::now();
      move = rules::ChooseHardComputerMove(match.GetBoard(), hardRandom);
      const auto stop = std::chrono::steady_clock::now();
      tally.hardMoveMs.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    } else {
      move = other(match.GetBoard(), otherRandom);
    }
    // Ends the whole program with status 1, so a printed row stands for matches that were all
    // played to the end with accepted moves.
    if (!move || !match.Play(move->cell, move->letter).Accepted()) {
      std::fprintf(stderr, "illegal or missing move on %dx%d, seed %u\n", side, side, seed);
      std::exit(1);
    }
  }
  const int hard = match.Score(hardSeat);
  const int them = match.Score(rules::OtherSeat(hardSeat));
  if (hard > them) ++tally.wins;
  else if (hard == them) ++tally.draws;
  else ++tally.losses;
}

// Takes a copy, so sorting leaves the tally in its order. Here p is a fraction from 0 to 1,
// rounded to the nearest index: for 5 values, 0.5 gives 2.5, cut to index 2, and 1.0 gives index
// 4, the largest.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

// Wins are printed as a share, 620 of 1000 being 62.0 %, while draws and losses are plain counts.
void Row(const char* opponent, int side, int matches, const Tally& t) {
  std::printf("| %-8s | %d x %d | %7d | %5.1f %% | %5d | %6d | %8.3f | %8.3f | %8.3f |\n", opponent, side, side,
              matches, 100.0 * t.wins / matches, t.draws, t.losses, Percentile(t.hardMoveMs, 0.50),
              Percentile(t.hardMoveMs, 0.99), Percentile(t.hardMoveMs, 1.0));
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number converts to 0 and is raised to 1, which also keeps Row() from
  // dividing by zero.
  const int matches = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
  const Chooser normal = [](const Board& b, rules::Random& r) { return rules::ChooseComputerMove(b, r); };
  // A fresh searcher for every move, so nothing carries over between moves or matches.
  const Chooser twoPly = [](const Board& b, rules::Random& r) { return TwoPly{}(b, r); };

  std::printf("| opponent | board | matches | Hard wins | draws | losses | p50 ms | p99 ms | max ms |\n");
  std::printf("|----------|-------|---------|-----------|-------|--------|----------|----------|----------|\n");
  for (const auto& [name, chooser] : {std::pair{"Normal", normal}, std::pair{"depth-2", twoPly}}) {
    for (int side : {5, 7, 9}) {
      Tally tally;
      for (int i = 0; i < matches; ++i) {
        // Seeds depend on size and match number alone, so both opponents meet the same series:
        // 7000, 7001 and on for side 7. The hard computer changes seats every match, so an even
        // count splits them equally.
        PlayMatch(side, 1000u * static_cast<unsigned>(side) + static_cast<unsigned>(i), i % 2 == 0, chooser, tally);
      }
      Row(name, side, matches, tally);
      // Shows each row as soon as it is done, even when the output goes to a pipe or a file.
      std::fflush(stdout);
    }
  }
  return 0;
}
