#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/ProcessState.hpp"

namespace platform::pictures {

// Pixels of a decoded picture: rows top to bottom, four bytes a pixel (R, G, B, A).
struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// The picture work the game needs from its platform, without knowing how it is done: decoding
// downloaded bytes, encoding a picture as JPEG, and handing decoded pixels to whatever draws, under
// the key a sprite names as its file. The window build installs one on its image library and
// renderer; with none installed the game falls back to reading picture sizes from file headers.
class PictureService {
 public:
  virtual ~PictureService() = default;

  // Nothing (and the reason in `error`) for bytes that are not a picture.
  virtual std::optional<DecodedPicture> Decode(std::span<const std::uint8_t> bytes, std::string* error) = 0;
  // Empty on failure.
  virtual std::vector<std::uint8_t> EncodeJpeg(const DecodedPicture& picture, int quality) = 0;
  // Makes the pixels drawable for sprites whose file is `key`; false when they cannot be.
  virtual bool MakeDrawable(const std::string& key, const DecodedPicture& picture) = 0;

  static PictureService* Current() { return Installed().get(); }
  static void Install(std::shared_ptr<PictureService> service) { Installed() = std::move(service); }

 private:
  static std::shared_ptr<PictureService>& Installed() {
    static std::shared_ptr<PictureService> service;
    static const bool registered = engine::ProcessState::Register("platform.pictures.PictureService", [] { service.reset(); });
    (void)registered;
    return service;
  }
};

}  // namespace platform::pictures
