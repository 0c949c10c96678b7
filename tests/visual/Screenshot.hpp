#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace visualtest {

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

// A PNG written by the game, read back for checks at chosen points. Pixel rows run top to bottom
// as in the file; Below() takes the engine's coordinates (origin at the lower left) instead.
class Screenshot {
 public:
  static std::optional<Screenshot> Load(const std::string& file, std::string* error);

  int Width() const { return width_; }
  int Height() const { return height_; }
  Rgb At(int x, int y) const;                 // top-left origin, clamped to the picture
  Rgb AtScreen(float x, float yFromBottom) const;

  // How many pixels of the box (engine coordinates) pass the test.
  template <class Test>
  int Count(float left, float bottom, float width, float height, Test test) const {
    int count = 0;
    for (int y = static_cast<int>(bottom); y < static_cast<int>(bottom + height); ++y)
      for (int x = static_cast<int>(left); x < static_cast<int>(left + width); ++x)
        if (test(AtScreen(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f))) ++count;
    return count;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> rgb_;
};

int Distance(Rgb a, Rgb b);  // the largest channel difference

}  // namespace visualtest
