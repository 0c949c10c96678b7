#pragma once

#include <functional>
#include <string>

#include "platform/pictures/PictureService.hpp"

namespace platform::sdl {

class TextureCache;

// The picture service on the SDL image library: decoding and JPEG encoding through PictureCodec,
// and drawable pixels through the window's texture cache when one is attached. Without a texture
// cache (a codec-only run) there is nothing to draw into, and MakeDrawable only accepts the pixels.
class SdlPictureService final : public pictures::PictureService {
 public:
  explicit SdlPictureService(TextureCache* textures = nullptr) : textures_(textures) {}

  std::optional<pictures::DecodedPicture> Decode(std::span<const std::uint8_t> bytes, std::string* error) override;
  std::vector<std::uint8_t> EncodeJpeg(const pictures::DecodedPicture& picture, int quality) override;
  bool MakeDrawable(const std::string& key, const pictures::DecodedPicture& picture) override;

  // The window closes: nothing to draw into any more.
  void Detach() { textures_ = nullptr; }

 private:
  TextureCache* textures_;
};

}  // namespace platform::sdl
