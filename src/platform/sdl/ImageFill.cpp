#include "platform/sdl/ImageFill.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::sdl {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Where the ray from the centre at this angle leaves the unit box.
engine::Vec2 EdgePoint(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const float reach = 0.5f / std::max(std::abs(c), std::abs(s));
  return {0.5f + c * reach, 0.5f + s * reach};
}

float Clamp01(float amount) { return std::isnan(amount) ? 0.f : std::clamp(amount, 0.f, 1.f); }

}  // namespace

std::vector<engine::Vec2> ImageFill::RadialFan(float amount, int origin, bool clockwise) {
  amount = Clamp01(amount);
  if (amount <= 0.f) return {};
  // Start directions as angles counter-clockwise from the right: bottom, right, top, left.
  static constexpr float kStarts[] = {-kPi / 2.f, 0.f, kPi / 2.f, kPi};
  const float start = kStarts[std::clamp(origin, 0, 3)];
  const float direction = clockwise ? -1.f : 1.f;
  const float sweep = amount * 2.f * kPi;

  std::vector<engine::Vec2> fan{{0.5f, 0.5f}, EdgePoint(start)};
  // Corners lie at odd multiples of 45 degrees; each one crossed is a vertex of the fan.
  const float quarter = kPi / 2.f;
  // Distance (along the sweep) from the start to the first corner ahead.
  const float relativeStart = direction > 0.f ? start : -start;
  const float next = std::floor((relativeStart - kPi / 4.f) / quarter + 1.f) * quarter + kPi / 4.f;
  float travelled = next - relativeStart;
  while (travelled < sweep - 1e-6f) {
    fan.push_back(EdgePoint(start + direction * travelled));
    travelled += quarter;
  }
  fan.push_back(EdgePoint(start + direction * sweep));
  return fan;
}

engine::Rect ImageFill::Horizontal(float amount, int origin) {
  amount = Clamp01(amount);
  return origin == 1 ? engine::Rect{1.f - amount, 0.f, amount, 1.f} : engine::Rect{0.f, 0.f, amount, 1.f};
}

engine::Rect ImageFill::Vertical(float amount, int origin) {
  amount = Clamp01(amount);
  return origin == 1 ? engine::Rect{0.f, 1.f - amount, 1.f, amount} : engine::Rect{0.f, 0.f, 1.f, amount};
}

}  // namespace platform::sdl
