#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"

namespace game {

// Whole-file reads and writes of picture bytes, and the facts the game needs from a picture
// without decoding it (the renderer decodes): whether it is JPEG, and its pixel size.
struct PictureFile {
  using Bytes = std::vector<unsigned char>;

  static std::optional<Bytes> Read(const std::string& path);
  // Replaces the file through a temporary next to it, so a failed write leaves the old one whole.
  static bool Write(const std::string& path, const Bytes& bytes);

  static bool IsJpeg(const Bytes& bytes);
  // Width and height from a JPEG or PNG header; nothing for anything else or a damaged header.
  static std::optional<engine::Vec2> PixelSize(const Bytes& bytes);
};

}  // namespace game
