#pragma once

#include <string>

namespace engine {

struct Sprite;

// A sprite named by resource path ("Sprites/RedS"), loaded from the running engine's resources the
// first time it is asked for, or set directly at run time. Resources own sprites for the whole run,
// so the slot holds a plain pointer and copies freely. Without a running engine nothing is cached,
// so a later ask, once the engine runs, still loads it.
class SpriteSlot {
 public:
  const std::string& Path() const { return path_; }
  void SetPath(std::string path);
  // Runtime assignment; the path becomes the sprite's own (empty for null).
  void Set(const Sprite* sprite);
  // The sprite, or null when there is none, no engine runs, or the asset is missing.
  const Sprite* Get() const;

 private:
  std::string path_;
  // The cache is filled by a const read; what the slot names does not change.
  mutable const Sprite* sprite_ = nullptr;
  mutable bool resolved_ = true;
};

}  // namespace engine
