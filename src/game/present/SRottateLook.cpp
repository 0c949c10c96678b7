#include "game/present/SRottateLook.hpp"

#include "engine/Engine.hpp"
#include "engine/res/PropertyBag.hpp"
#include "engine/scene/GameObject.hpp"

namespace game {

void SRottateLook::Load(const engine::PropertyBag& bag) { bag.Read("speed", speed); }

void SRottateLook::Update() {
  auto* engine = engine::Engine::Current();
  if (!engine) return;
  // Counter-clockwise is positive, so a clockwise spin subtracts.
  Owner().transform.localRotation -= speed * engine->clock.DeltaTime();
}

}  // namespace game
