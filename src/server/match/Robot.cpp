/*
 * Chooses a robot's moves and delays them by a random pause. TakeTurn arms the one pending slot,
 * and when it fires Choose reads the board as it is then. Pauses, weak-play rolls and computer
 * moves all draw on one seeded engine, so the order of calls affects later choices.
 */
#include "server/match/Robot.hpp"

#include <algorithm>

#include "rules/ComputerLevel.hpp"
#include "rules/EngineRandom.hpp"

namespace server {

// pauseMax_ is raised to at least pauseMin_, so NextPause has a valid range: 3000 and 1000 become
// 3000 to 3000.
Robot::Robot(const MatchRules& rules, Timers& timers, std::uint64_t seed)
    : strength_(rules.robotStrength),
      weakRandomPercent_(std::clamp(rules.weakRandomPercent, 0, 100)),
      pauseMin_(std::max(rules.robotPauseMin, Timers::Duration::zero())),
      pauseMax_(std::max(rules.robotPauseMax, pauseMin_)),
      turn_(rules.turn),
      random_(seed),
      pending_(timers) {}

void Robot::TakeTurn(const rules::Board& board, Play play) {
  pending_.Arm(NextPause(), [this, &board, play = std::move(play)] {
    if (const auto move = Choose(board)) play(*move);
  });
}

std::optional<rules::ComputerMove> Robot::Choose(const rules::Board& board) {
  if (board.Full()) return std::nullopt;
  if (strength_ == RobotStrength::Weak) {
    std::uniform_int_distribution<int> percent(0, 99);
    // With 30, draws 0 to 29 play at random; other draws fall through to the Normal level.
    if (percent(random_) < weakRandomPercent_) {
      std::uniform_int_distribution<int> cell(0, board.EmptyCount() - 1);
      std::uniform_int_distribution<int> letter(0, 1);
      const auto at = board.EmptyAt(cell(random_));
      if (at) return rules::ComputerMove{*at, letter(random_) == 0 ? rules::Letter::S : rules::Letter::O};
    }
  }
  rules::EngineRandom<std::mt19937_64> random(random_);
  return rules::ChooseComputerMove(board, random,
                                   strength_ == RobotStrength::Hard ? rules::ComputerLevel::Hard : rules::ComputerLevel::Normal);
}

Timers::Duration Robot::NextPause() {
  // A draw of 12000 in a turn of 10000 becomes 5000.
  std::uniform_int_distribution<Timers::Duration::rep> draw(pauseMin_.count(), pauseMax_.count());
  Timers::Duration pause{draw(random_)};
  // A house with turns shorter than the robot's pause still gets its robots' moves in time.
  if (pause >= turn_) pause = turn_ / 2;
  return pause;
}

}  // namespace server
