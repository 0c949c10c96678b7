#pragma once

namespace rules {

// The source of uniform integers behind the computer's random move. The game hands in its one
// seeded generator (game::GameRandomSource), the server's robots their own through EngineRandom;
// tests script the draws to pin the chosen letter and cell.
struct Random {
  virtual ~Random() = default;
  // A uniform integer with minInclusive <= r < maxExclusive.
  virtual int Range(int minInclusive, int maxExclusive) = 0;
};

}  // namespace rules
