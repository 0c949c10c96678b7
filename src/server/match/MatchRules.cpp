/*
 * Turns robot strengths into their config words and back, looks a bet up among the rooms and
 * spells the board size as text.
 */
#include "server/match/MatchRules.hpp"

#include <algorithm>

namespace server {

// Only an exact match counts: "Hard" gives nullopt rather than a default, so the caller has to
// handle it.
std::optional<RobotStrength> ParseRobotStrength(std::string_view text) {
  if (text == "hard") return RobotStrength::Hard;
  if (text == "normal") return RobotStrength::Normal;
  if (text == "weak") return RobotStrength::Weak;
  return std::nullopt;
}

std::string_view RobotStrengthName(RobotStrength strength) {
  switch (strength) {
    case RobotStrength::Hard: return "hard";
    case RobotStrength::Normal: return "normal";
    case RobotStrength::Weak: break;
  }
  return "weak";
}

bool MatchRules::HasRoom(std::int64_t bet) const {
  return std::find(bets.begin(), bets.end(), bet) != bets.end();
}

std::string MatchRules::BoardSizeText() const {
  const std::string side = std::to_string(boardSide);
  return "[" + side + "," + side + "]";
}

}  // namespace server
