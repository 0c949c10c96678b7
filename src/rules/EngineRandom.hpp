#pragma once

#include <random>

#include "rules/Random.hpp"

namespace rules {

// Random over any standard uniform random bit generator, e.g. std::mt19937. It borrows the
// generator, so the caller keeps its seed and stream, and the generator must outlive it.
template <class Engine>
class EngineRandom final : public Random {
 public:
  explicit EngineRandom(Engine& engine) : engine_(&engine) {}

  int Range(int minInclusive, int maxExclusive) override {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> draw(minInclusive, maxExclusive - 1);
    return draw(*engine_);
  }

 private:
  Engine* engine_;
};

}  // namespace rules
