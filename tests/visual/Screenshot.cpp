/*
 * Decodes an image file into packed RGB bytes and answers colour lookups, by pixel or by engine
 * coordinates, from that copy.
 */
#include "Screenshot.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace visualtest {

std::optional<Screenshot> Screenshot::Load(const std::string& file, std::string* error) {
  SDL_Surface* loaded = IMG_Load(file.c_str());
  if (!loaded) {
    if (error) *error = IMG_GetError();
    return std::nullopt;
  }
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(loaded);
  if (!rgb) {
    if (error) *error = SDL_GetError();
    return std::nullopt;
  }
  Screenshot shot;
  shot.width_ = rgb->w;
  shot.height_ = rgb->h;
  shot.rgb_.resize(static_cast<std::size_t>(rgb->w * rgb->h * 3));
  // SDL may pad each row to pitch bytes, while rgb_ holds exactly width * 3 per row, so one copy
  // of the whole block could skew the picture.
  for (int y = 0; y < rgb->h; ++y)
    std::copy_n(static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch, rgb->w * 3,
                shot.rgb_.begin() + static_cast<std::ptrdiff_t>(y * rgb->w * 3));
  SDL_FreeSurface(rgb);
  return shot;
}

Rgb Screenshot::At(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const std::uint8_t* p = &rgb_[static_cast<std::size_t>((y * width_ + x) * 3)];
  return {p[0], p[1], p[2]};
}

Rgb Screenshot::AtScreen(float x, float yFromBottom) const {
  // Flips the y axis: at height 720, yFromBottom 0.5 gives floor(719.5) = 719, the bottom row; 0
  // gives 720, which At() clamps to 719.
  return At(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(static_cast<float>(height_) - yFromBottom)));
}

int Distance(Rgb a, Rgb b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

}  // namespace visualtest
