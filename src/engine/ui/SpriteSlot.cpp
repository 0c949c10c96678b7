/*
 * Resolves a sprite path lazily: SetPath only records it, the first Get with an engine running
 * loads it and keeps the result, and Set skips loading altogether.
 */
#include "engine/ui/SpriteSlot.hpp"

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/res/Resources.hpp"

namespace engine {

void SpriteSlot::SetPath(std::string path) {
  path_ = std::move(path);
  sprite_ = nullptr;
  resolved_ = path_.empty();
}

void SpriteSlot::Set(const Sprite* sprite) {
  sprite_ = sprite;
  path_ = sprite ? sprite->path : std::string();
  resolved_ = true;
}

const Sprite* SpriteSlot::Get() const {
  if (resolved_) return sprite_;
  Engine* engine = Engine::Current();
  if (!engine) {
    Log::Debug("sprite \"" + path_ + "\" not loaded: no engine is running");
    return nullptr;
  }
  sprite_ = engine->GetResources().LoadSprite(path_);
  // Set even when the load gave null, so a missing asset is looked up and logged once.
  resolved_ = true;
  if (!sprite_) Log::Debug("sprite \"" + path_ + "\" not shown: no such asset");
  return sprite_;
}

}  // namespace engine
