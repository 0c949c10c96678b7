#pragma once

#include <optional>
#include <string>

#include "engine/core/Math.hpp"

namespace engine {

// The size in pixels of a PNG, JPEG or SVG picture (chosen by the file's ending, JPEG otherwise),
// read from its header alone; nothing when the header is unreadable or names no positive size.
// Decoding the pixels is the platform's work, not this.
std::optional<Vec2> ImageSize(const std::string& file);

}  // namespace engine
