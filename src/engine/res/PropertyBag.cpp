/*
 * Builds the engine's value types on top of the raw reads that a concrete bag supplies. A Read
 * overload assigns to out only after its checks have passed, so a default the caller put there
 * survives an absent or faulty key. Vectors, rectangles and array colours share Sized for their
 * count and range checks. Faults go to Fail and are not returned, so the caller of Read gets no
 * signal of its own.
 */
#include "engine/res/PropertyBag.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace engine {
namespace {

// Gives between min and max numbers, both included, or nothing with the error already recorded;
// callers can index up to min - 1 without a check and must test the size beyond that.
std::optional<std::vector<double>> Sized(const PropertyBag& bag, std::string_view key, std::size_t min,
                                         std::size_t max) {
  auto values = bag.Numbers(key);
  if (!values) return std::nullopt;
  if (values->size() < min || values->size() > max) {
    bag.Fail("property \"" + std::string(key) + "\" needs " + std::to_string(min) +
             (min == max ? "" : " to " + std::to_string(max)) + " numbers");
    return std::nullopt;
  }
  for (double v : *values) {
    // The callers narrow these values to float, and converting a double beyond the float range is
    // undefined, so 1e39 is refused here.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
      bag.Fail("property \"" + std::string(key) + "\" is out of range");
      return std::nullopt;
    }
  }
  return values;
}

std::optional<Color> ParseHexColor(std::string_view text) {
  if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) return std::nullopt;
  // Alpha starts at 1 and is overwritten only by the nine-character form. "#FF8000" runs the loop
  // for i = 0, 1 and 2 and gives 1, 128 / 255 (about 0.502), 0 and alpha 1.
  float parts[4] = {1.f, 1.f, 1.f, 1.f};
  for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    const std::string byte(text.substr(1 + i * 2, 2));
    char* end = nullptr;
    const long v = std::strtol(byte.c_str(), &end, 16);
    if (end != byte.c_str() + 2) return std::nullopt;
    parts[i] = static_cast<float>(v) / 255.f;
  }
  return Color{parts[0], parts[1], parts[2], parts[3]};
}

}  // namespace

void PropertyBag::Read(std::string_view key, float& out) const {
  if (auto v = Number(key)) {
    if (!std::isfinite(*v) || std::fabs(*v) > std::numeric_limits<float>::max()) {
      Fail("property \"" + std::string(key) + "\" is out of range");
      return;
    }
    out = static_cast<float>(*v);
  }
}
void PropertyBag::Read(std::string_view key, int& out) const {
  if (auto v = Number(key)) {
    // Converting an out-of-range double to int is undefined: refuse it as a load error.
    if (!(*v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max()) || std::trunc(*v) != *v) {
      // The test above is written as a negation so that NaN, which fails both comparisons, is
      // refused too. 3.0 passes as 3; 3.5 differs from its truncated value and is refused.
      Fail("property \"" + std::string(key) + "\" should be a whole number in range");
      return;
    }
    out = static_cast<int>(*v);
  }
}
void PropertyBag::Read(std::string_view key, bool& out) const {
  if (auto v = Bool(key)) out = *v;
}
void PropertyBag::Read(std::string_view key, std::string& out) const {
  if (auto v = String(key)) out = *v;
}
void PropertyBag::Read(std::string_view key, Vec2& out) const {
  if (auto v = Sized(*this, key, 2, 2)) out = {static_cast<float>((*v)[0]), static_cast<float>((*v)[1])};
}
void PropertyBag::Read(std::string_view key, Vec3& out) const {
  // Two numbers are enough here: z becomes 0 and does not keep the value that out had before.
  if (auto v = Sized(*this, key, 2, 3))
    out = {static_cast<float>((*v)[0]), static_cast<float>((*v)[1]), v->size() > 2 ? static_cast<float>((*v)[2]) : 0.f};
}
void PropertyBag::Read(std::string_view key, Rect& out) const {
  if (auto v = Sized(*this, key, 4, 4))
    out = {static_cast<float>((*v)[0]), static_cast<float>((*v)[1]), static_cast<float>((*v)[2]),
           static_cast<float>((*v)[3])};
}
void PropertyBag::Read(std::string_view key, Color& out) const {
  // The kind is asked first because calling String on an array would record a type error for a
  // valid colour. Any other kind goes on to Sized, whose read reports the wrong type.
  if (KindOf(key) == Kind::String) {
    if (auto c = ParseHexColor(String(key).value_or(""))) {
      out = *c;
    } else {
      Fail("property \"" + std::string(key) + "\" is not a colour like #RRGGBB or #RRGGBBAA");
    }
    return;
  }
  if (auto v = Sized(*this, key, 3, 4))
    out = {static_cast<float>((*v)[0]), static_cast<float>((*v)[1]), static_cast<float>((*v)[2]),
           v->size() > 3 ? static_cast<float>((*v)[3]) : 1.f};
}

}  // namespace engine
