#include "rules/HardComputer.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "rules/Directions.hpp"

namespace rules {

namespace {

// The four axes a line can lie along; each line is seen once from its centre.
constexpr std::array<CellIndex, 4> kAxes = {{{1, 0}, {0, 1}, {1, 1}, {-1, 1}}};

std::uint64_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

struct Candidate {
  CellIndex cell;
  Letter letter = Letter::None;
  int points = 0;
};

// The letters of a board without seats or fill order, which can take a letter back: the search
// writes and erases letters millions of times and never needs who wrote them.
class Grid {
 public:
  explicit Grid(const Board& board) : cols_(board.Cols()), rows_(board.Rows()) {
    for (int y = 0; y < rows_; ++y) {
      for (int x = 0; x < cols_; ++x) {
        const Letter letter = board.LetterAt({x, y});
        letters_[Slot({x, y})] = letter;
        if (letter == Letter::None) {
          ++empty_;
        } else {
          key_ ^= KeyOf(Slot({x, y}), letter);
        }
      }
    }
  }

  int Cols() const { return cols_; }
  int Rows() const { return rows_; }
  int EmptyCount() const { return empty_; }
  std::uint64_t Key() const { return key_; }

  Letter At(CellIndex c) const { return Contains(c) ? letters_[Slot(c)] : Letter::None; }
  bool IsEmpty(CellIndex c) const { return Contains(c) && letters_[Slot(c)] == Letter::None; }

  void Put(CellIndex c, Letter letter) {
    letters_[Slot(c)] = letter;
    key_ ^= KeyOf(Slot(c), letter);
    --empty_;
  }
  void Take(CellIndex c) {
    key_ ^= KeyOf(Slot(c), letters_[Slot(c)]);
    letters_[Slot(c)] = Letter::None;
    ++empty_;
  }

  // The lines `letter` would complete at the empty cell c.
  int LinesIf(CellIndex c, Letter letter) const {
    int lines = 0;
    if (letter == Letter::S) {
      for (CellIndex d : kDirections) {
        if (At(c + d) == Letter::O && At(c + d + d) == Letter::S) ++lines;
      }
    } else {
      for (CellIndex a : kAxes) {
        if (At(c + a) == Letter::S && At(c - a) == Letter::S) ++lines;
      }
    }
    return lines;
  }

  // With c just filled: whether some line through c now lacks only one letter, the right one,
  // so that the next player can complete it.
  bool Opens(CellIndex c) const { return Openings(c, 1) > 0; }

  // How many lines through the just filled c lack only their last letter, counting up to `enough`.
  int Openings(CellIndex c, int enough) const {
    int openings = 0;
    static constexpr std::array<Letter, 3> kWant = {Letter::S, Letter::O, Letter::S};
    for (CellIndex a : kAxes) {
      for (int offset = -2; offset <= 0; ++offset) {
        const CellIndex first{c.x + offset * a.x, c.y + offset * a.y};
        int empties = 0;
        bool fits = true;
        for (int i = 0; i < 3 && fits; ++i) {
          const CellIndex at{first.x + i * a.x, first.y + i * a.y};
          if (!Contains(at)) {
            fits = false;
          } else if (IsEmpty(at)) {
            ++empties;
          } else if (At(at) != kWant[static_cast<std::size_t>(i)]) {
            fits = false;
          }
        }
        if (fits && empties == 1 && ++openings >= enough) return openings;
      }
    }
    return openings;
  }

  template <class Visit>
  void ForEachEmpty(Visit visit) const {
    for (int y = 0; y < rows_; ++y) {
      for (int x = 0; x < cols_; ++x) {
        if (letters_[Slot({x, y})] == Letter::None) visit(CellIndex{x, y});
      }
    }
  }

 private:
  bool Contains(CellIndex c) const { return c.x >= 0 && c.x < cols_ && c.y >= 0 && c.y < rows_; }
  int Slot(CellIndex c) const { return c.y * cols_ + c.x; }
  static std::uint64_t KeyOf(int slot, Letter letter) {
    return Mix(static_cast<std::uint64_t>(slot) * 3u + static_cast<std::uint64_t>(letter));
  }

  int cols_;
  int rows_;
  int empty_ = 0;
  std::uint64_t key_ = 0;
  std::array<Letter, Board::kMaxCells> letters_{};
};

constexpr std::array<Letter, 2> kLetters = {Letter::S, Letter::O};

std::vector<Candidate> ScoringMoves(const Grid& grid) {
  std::vector<Candidate> moves;
  grid.ForEachEmpty([&](CellIndex c) {
    for (Letter letter : kLetters) {
      if (const int points = grid.LinesIf(c, letter); points > 0) moves.push_back({c, letter, points});
    }
  });
  // Most lines first; stable, so equal moves keep the board's order and the choice is repeatable.
  std::stable_sort(moves.begin(), moves.end(),
                   [](const Candidate& a, const Candidate& b) { return a.points > b.points; });
  return moves;
}

// Letters that score nothing and leave nothing to complete. Only meaningful when the board offers
// no scoring move: then the only lines a letter can open run through its own cell.
std::vector<Candidate> SafeMoves(Grid& grid) {
  std::vector<Candidate> moves;
  grid.ForEachEmpty([&](CellIndex c) {
    for (Letter letter : kLetters) {
      grid.Put(c, letter);
      if (!grid.Opens(c)) moves.push_back({c, letter, 0});
      grid.Take(c);
    }
  });
  return moves;
}

std::vector<Candidate> AllMoves(const Grid& grid) {
  std::vector<Candidate> moves;
  grid.ForEachEmpty([&](CellIndex c) {
    for (Letter letter : kLetters) moves.push_back({c, letter, 0});
  });
  return moves;
}

// The points the player to move can take in a row now, taking the move with the most lines each
// time: close enough to the best run, and linear where trying every order would not be.
int GreedyRun(Grid& grid) {
  std::vector<CellIndex> taken;
  int points = 0;
  for (auto moves = ScoringMoves(grid); !moves.empty(); moves = ScoringMoves(grid)) {
    grid.Put(moves.front().cell, moves.front().letter);
    taken.push_back(moves.front().cell);
    points += moves.front().points;
  }
  for (CellIndex cell : taken) grid.Take(cell);
  return points;
}

ComputerMove ToMove(const Candidate& c) { return {c.cell, c.letter}; }

ComputerMove LongestRun(Grid& grid, const std::vector<Candidate>& scoring) {
  const Candidate* best = &scoring.front();
  int bestRun = -1;
  for (const Candidate& move : scoring) {
    grid.Put(move.cell, move.letter);
    const int run = move.points + GreedyRun(grid);
    grid.Take(move.cell);
    if (run > bestRun) {
      bestRun = run;
      best = &move;
    }
  }
  return ToMove(*best);
}

ComputerMove LeastGiveaway(Grid& grid) {
  const std::vector<Candidate> moves = AllMoves(grid);
  const Candidate* best = &moves.front();
  int fewest = std::numeric_limits<int>::max();
  for (const Candidate& move : moves) {
    grid.Put(move.cell, move.letter);
    const int given = GreedyRun(grid);
    grid.Take(move.cell);
    if (given < fewest) {
      fewest = given;
      best = &move;
    }
  }
  return ToMove(*best);
}

// The letters worth searching where nothing scores: every safe one, then up to `sacrifices` of
// the others, those that open the fewest lines first. A sacrifice can win back the parity of safe
// letters, so the search weighs some; trying every unsafe letter at every depth would flood it.
std::vector<Candidate> SafeThenLeastOpening(Grid& grid, std::size_t sacrifices) {
  std::vector<Candidate> safe;
  std::vector<Candidate> unsafe;
  std::vector<int> openings;
  grid.ForEachEmpty([&](CellIndex c) {
    for (Letter letter : kLetters) {
      grid.Put(c, letter);
      if (const int opened = grid.Openings(c, 8); opened == 0) {
        safe.push_back({c, letter, 0});
      } else {
        unsafe.push_back({c, letter, 0});
        openings.push_back(opened);
      }
      grid.Take(c);
    }
  });
  std::vector<std::size_t> order(unsafe.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return openings[a] < openings[b]; });
  for (std::size_t i = 0; i < order.size() && i < sacrifices; ++i) safe.push_back(unsafe[order[i]]);
  return safe;
}

// Negamax with alpha-beta to the end of the board. A position's value is the difference between
// the points the player to move will still make and those the other will: it depends on the
// letters alone, so one table serves both seats. Scoring keeps the turn, so after a scoring move
// the same player's value is added rather than negated.
//
// To keep the tree small, where points are on offer only scoring moves are tried, else only safe
// ones and a few sacrifices (see SafeThenLeastOpening).
class EndSearch {
 public:
  EndSearch(Grid& grid, int budget) : grid_(grid), budget_(budget), table_(kTableSize) {}

  // The move to make. Safe letters come before sacrifices and only a strictly better value
  // replaces the best so far, so a sacrifice is made only where the search proves that every
  // safe letter does worse.
  std::optional<ComputerMove> Best() {
    const std::vector<Candidate> moves = MovesFor(kAllSacrifices);
    const Candidate* best = nullptr;
    int alpha = -kInfinity;
    for (const Candidate& move : moves) {
      const int value = Play(move, alpha, kInfinity);
      if (aborted_) return std::nullopt;
      if (!best || value > alpha) {
        alpha = value;
        best = &move;
      }
    }
    if (!best) return std::nullopt;
    return ToMove(*best);
  }

 private:
  static constexpr int kInfinity = 1 << 20;
  static constexpr std::size_t kTableSize = 1u << 15;

  enum class Bound : std::uint8_t { None, Exact, Lower, Upper };
  struct Entry {
    std::uint64_t key = 0;
    int value = 0;
    Bound bound = Bound::None;
  };

  // Below the root only the likeliest sacrifices; at the root every one, which costs little.
  static constexpr std::size_t kInnerSacrifices = 8;
  static constexpr std::size_t kAllSacrifices = 2 * Board::kMaxCells;

  std::vector<Candidate> MovesFor(std::size_t sacrifices) {
    if (auto scoring = ScoringMoves(grid_); !scoring.empty()) return scoring;
    return SafeThenLeastOpening(grid_, sacrifices);
  }

  int Play(const Candidate& move, int alpha, int beta) {
    grid_.Put(move.cell, move.letter);
    const int value = move.points > 0 ? move.points + Value(alpha - move.points, beta - move.points)
                                      : -Value(-beta, -alpha);
    grid_.Take(move.cell);
    return value;
  }

  int Value(int alpha, int beta) {
    if (++nodes_ > budget_) aborted_ = true;
    if (aborted_ || grid_.EmptyCount() == 0) return 0;

    Entry& entry = table_[grid_.Key() & (kTableSize - 1)];
    if (entry.bound != Bound::None && entry.key == grid_.Key()) {
      if (entry.bound == Bound::Exact) return entry.value;
      if (entry.bound == Bound::Lower && entry.value >= beta) return entry.value;
      if (entry.bound == Bound::Upper && entry.value <= alpha) return entry.value;
    }

    const int alphaIn = alpha;
    int best = -kInfinity;
    for (const Candidate& move : MovesFor(kInnerSacrifices)) {
      const int value = Play(move, alpha, beta);
      if (aborted_) return 0;
      best = std::max(best, value);
      alpha = std::max(alpha, best);
      if (alpha >= beta) break;
    }

    Entry& slot = table_[grid_.Key() & (kTableSize - 1)];
    slot.key = grid_.Key();
    slot.value = best;
    slot.bound = best <= alphaIn ? Bound::Upper : best >= beta ? Bound::Lower : Bound::Exact;
    return best;
  }

  Grid& grid_;
  int budget_;
  int nodes_ = 0;
  bool aborted_ = false;
  std::vector<Entry> table_;
};

}  // namespace

std::optional<ComputerMove> ChooseHardComputerMove(const Board& board, Random& random) {
  return ChooseHardComputerMove(board, random, HardComputerLimits{});
}

std::optional<ComputerMove> ChooseHardComputerMove(const Board& board, Random& random,
                                                   const HardComputerLimits& limits) {
  Grid grid(board);
  if (grid.EmptyCount() == 0) return std::nullopt;

  if (grid.EmptyCount() <= limits.searchFromEmpty) {
    if (auto searched = EndSearch(grid, limits.nodeBudget).Best()) return searched;
  }
  if (const auto scoring = ScoringMoves(grid); !scoring.empty()) return LongestRun(grid, scoring);
  if (const auto safe = SafeMoves(grid); !safe.empty()) {
    const int count = static_cast<int>(safe.size());
    // A source that strays out of range is held to it rather than trusted.
    const int k = std::clamp(random.Range(0, count), 0, count - 1);
    return ToMove(safe[static_cast<std::size_t>(k)]);
  }
  return LeastGiveaway(grid);
}

}  // namespace rules
