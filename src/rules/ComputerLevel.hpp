#pragma once

#include <cstdint>
#include <optional>

#include "rules/Board.hpp"
#include "rules/ComputerMove.hpp"
#include "rules/ComputerOpponent.hpp"
#include "rules/HardComputer.hpp"
#include "rules/Random.hpp"

namespace rules {

// Which computer plays: Normal is the one the game has always had and stays the default.
enum class ComputerLevel : std::uint8_t { Normal, Hard };

inline std::optional<ComputerMove> ChooseComputerMove(const Board& board, Random& random,
                                                      ComputerLevel level) {
  return level == ComputerLevel::Hard ? ChooseHardComputerMove(board, random)
                                      : ChooseComputerMove(board, random);
}

}  // namespace rules
