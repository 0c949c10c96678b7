#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>

namespace game {

// The one random source of the game: guest names, avatars, the computer's pause, letter and cell.
// Seeded from the command line (--seed) so a driven run replays exactly; otherwise from the system.
// Ranges follow the platform's conventions: integers are half-open, floats are closed.
class GameRandom {
 public:
  static std::mt19937& Engine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
  }
  static void Seed(std::uint32_t seed) { Engine().seed(seed); }
  static void Reseed() { Engine().seed(std::random_device{}()); }

  // minInclusive <= n < maxExclusive; minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(Engine());
  }
  // min <= x <= max.
  static float Range(float min, float max) {
    if (max <= min) return min;
    return std::uniform_real_distribution<float>(min, std::nextafter(max, max + 1.f))(Engine());
  }
};

}  // namespace game
