#pragma once

#include "game/GameRandom.hpp"
#include "rules/Random.hpp"

namespace game {

// The rules' random source over the game's one seeded generator, so the computer's draws replay
// with --seed. A closed source refuses to draw: it answers the lowest value, takes nothing from the
// generator and remembers that a draw was wanted, so the caller can drop the move it led to.
class GameRandomSource final : public rules::Random {
 public:
  explicit GameRandomSource(bool open = true) : open_(open) {}

  int Range(int minInclusive, int maxExclusive) override {
    if (!open_) {
      refused_ = true;
      return minInclusive;
    }
    return GameRandom::Range(minInclusive, maxExclusive);
  }

  bool Refused() const { return refused_; }

 private:
  bool open_;
  bool refused_ = false;
};

}  // namespace game
