#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

// Game time in whole microseconds, so that repeated steps add up exactly (five 0.2 s steps are 1 s).
// The game advances it by the real frame time; tests advance it by exact amounts.
class Clock {
 public:
  using Micros = std::int64_t;

  static Micros FromSeconds(double seconds) { return static_cast<Micros>(std::llround(seconds * 1e6)); }
  static double ToSeconds(Micros micros) { return static_cast<double>(micros) / 1e6; }

  Micros Now() const { return now_; }
  double NowSeconds() const { return ToSeconds(now_); }
  // Length of the current frame in seconds (what per-frame motion multiplies by).
  float DeltaTime() const { return static_cast<float>(ToSeconds(delta_)); }
  Micros DeltaMicros() const { return delta_; }
  std::int64_t FrameCount() const { return frame_; }

  // Starts the next frame, delta microseconds after the previous one.
  void BeginFrame(Micros delta) {
    if (delta < 0) delta = 0;
    delta_ = delta;
    now_ += delta;
    ++frame_;
  }

 private:
  Micros now_ = 0;
  Micros delta_ = 0;
  std::int64_t frame_ = 0;
};

}  // namespace engine
