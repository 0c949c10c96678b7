/*
 * Adds the engine's built-in component types to a registry the caller supplies, one Add per type.
 */
#include "engine/audio/AudioSource.hpp"
#include "engine/physics/BoxCollider2D.hpp"
#include "engine/res/ComponentRegistry.hpp"
#include "engine/scene/Camera.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/GridLayout.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/SafeAreaFitter.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/SpriteRenderer.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "engine/ui/ToggleGroup.hpp"

namespace engine {

// A new built-in component needs its header and a line here. Transform is absent because each game
// object holds one as a member, and Selectable, which Button builds on, is not added by itself.
void RegisterEngineComponents(ComponentRegistry& registry) {
  registry.Add<RectTransform>();
  registry.Add<Canvas>();
  registry.Add<Camera>();
  registry.Add<Text>();
  registry.Add<Image>();
  registry.Add<SpriteRenderer>();
  registry.Add<Button>();
  registry.Add<Toggle>();
  registry.Add<ToggleGroup>();
  registry.Add<InputField>();
  registry.Add<ScrollRect>();
  registry.Add<GridLayout>();
  registry.Add<SafeAreaFitter>();
  registry.Add<BoxCollider2D>();
  registry.Add<AudioSource>();
}

}  // namespace engine
