#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "platform/sdl/PictureCodec.hpp"
#include "platform/sdl/SdlHandles.hpp"
#include "platform/sdl/SvgRaster.hpp"

namespace engine {
struct Sprite;
}

namespace platform::sdl {

// The pictures of sprites as textures, by the file they came from. PNG and JPEG files are decoded
// once. SVG files are rasterised at the size they are drawn at (a ladder step, see SvgRaster) and
// again, larger, when they are drawn larger, so they stay crisp at any window size. Pictures made
// at run time (downloaded profile pictures) are added under a key of their own and are looked up
// like files. A file that cannot be read is reported once and then stays missing.
// It does not decide where or how anything is drawn.
class TextureCache {
 public:
  struct Entry {
    SDL_Texture* texture = nullptr;
    int width = 0;   // of the texture, in pixels
    int height = 0;
  };

  explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}

  // The texture for a sprite drawn over onScreen pixels; an empty entry when there is none.
  Entry Get(const engine::Sprite& sprite, engine::Vec2 onScreen);
  Entry Get(const std::string& file, engine::Vec2 intrinsic, engine::Vec2 onScreen);
  // Makes a picture drawable for sprites whose file is `key`; replaces an earlier one.
  bool AddPicture(const std::string& key, const Picture& picture);
  // How many times a vector file has been rasterised so far (each size step counts once).
  int RasterCount(const std::string& file) const;

 private:
  struct Cached {
    TextureHandle texture;
    int width = 0;
    int height = 0;
  };
  struct Vector {
    std::vector<char> source;  // the SVG text, kept to rasterise again at a larger size
    Cached raster;
    int rasterCount = 0;
  };

  Entry LoadBitmap(const std::string& file);
  Entry LoadVector(const std::string& file, engine::Vec2 intrinsic, engine::Vec2 onScreen);
  Entry Missing(const std::string& file, const std::string& why);

  SDL_Renderer* renderer_;
  std::map<std::string, Cached, std::less<>> bitmaps_;
  std::map<std::string, Vector, std::less<>> vectors_;
  std::set<std::string, std::less<>> missing_;
};

}  // namespace platform::sdl
