#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::sdl {

// Pixels of a picture in memory: rows top to bottom, four bytes a pixel (R, G, B, A).
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// The picture formats the profile code needs: decoding downloaded bytes (JPEG, PNG, whatever the
// image library reads) and encoding the player's own picture as JPEG for its local cache. Plain
// bytes in, plain bytes out, so the caller needs no SDL; turning a Picture into something drawn is
// TextureCache::AddPicture's job.
class PictureCodec {
 public:
  static constexpr int kCacheQuality = 75;

  // Nothing for bytes that are not a picture.
  static std::optional<Picture> Decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
  // Empty on failure; alpha is dropped, JPEG has none.
  static std::vector<std::uint8_t> EncodeJpeg(const Picture& picture, int quality = kCacheQuality,
                                              std::string* error = nullptr);
};

}  // namespace platform::sdl
