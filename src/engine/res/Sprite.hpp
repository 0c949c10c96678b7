#pragma once

#include <string>

#include "engine/core/Math.hpp"

namespace engine {

// A picture loaded by resource path. Resources own every sprite for the whole run, so components
// hold plain pointers to them. The pixels are the renderer's business; the engine keeps the facts.
struct Sprite {
  std::string path;          // resource path, "Sprites/RedS"
  std::string file;          // the file it came from
  Vec2 pixelSize;            // size of the image in pixels
  float pixelsPerUnit = 100; // how many pixels make one scene unit
  Vec2 Size() const { return {pixelSize.x / pixelsPerUnit, pixelSize.y / pixelsPerUnit}; }  // scene units
};

}  // namespace engine
