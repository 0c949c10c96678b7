#pragma once

#include <cstdint>

#include "engine/core/Math.hpp"

namespace engine {

class Scene;

// A fingerprint of everything a frame would draw: the tree of active objects in order, their
// transforms and boxes, and the drawn state of cameras, canvases, images, texts, sprites, input
// fields and scroll views. Two frames with the same digest look the same on a screen of the same
// size, so a window can skip drawing (and presenting) a frame whose digest has not moved. It is
// computed from the state itself rather than counted by setters, so a field written directly
// (most widget fields are plain members) is never missed. It is not a checksum of pixels: a sprite
// counts by its identity and size, so a new picture must come as a new sprite (as Resources hands
// out), not as new pixels behind an old one.
class VisualDigest {
 public:
  static std::uint64_t Of(const Scene& scene, Vec2 screen);
};

}  // namespace engine
