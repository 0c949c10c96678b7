/*
 * Carries pictures between the DecodedPicture of the picture service and the Picture of the codec
 * and texture cache, field by field.
 */
#include "platform/sdl/SdlPictureService.hpp"

#include <utility>

#include "platform/sdl/PictureCodec.hpp"
#include "platform/sdl/TextureCache.hpp"

namespace platform::sdl {

std::optional<pictures::DecodedPicture> SdlPictureService::Decode(std::span<const std::uint8_t> bytes, std::string* error) {
  auto picture = PictureCodec::Decode(bytes, error);
  if (!picture) return std::nullopt;
  // The decoded result is local, so its pixel buffer is moved out rather than copied.
  return pictures::DecodedPicture{picture->width, picture->height, std::move(picture->rgba)};
}

std::vector<std::uint8_t> SdlPictureService::EncodeJpeg(const pictures::DecodedPicture& picture, int quality) {
  Picture pixels{picture.width, picture.height, picture.rgba};
  return PictureCodec::EncodeJpeg(pixels, quality);
}

bool SdlPictureService::MakeDrawable(const std::string& key, const pictures::DecodedPicture& picture) {
  // This also holds after Detach: true then means only that both sides are positive, and no
  // texture exists under the key.
  if (!textures_) return picture.width > 0 && picture.height > 0;
  return textures_->AddPicture(key, Picture{picture.width, picture.height, picture.rgba});
}

}  // namespace platform::sdl
