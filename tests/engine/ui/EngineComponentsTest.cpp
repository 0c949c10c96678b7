/*
 * Checks that the engine's registration call makes each listed component type under its scene-file
 * name, and that a clone reports the same name.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/res/ComponentRegistry.hpp"
#include "engine/scene/Component.hpp"

namespace {

TEST(EngineComponents, EveryTypeIsMadeUnderTheNameScenesUse) {
  engine::ComponentRegistry registry;
  engine::RegisterEngineComponents(registry);
  for (const char* name : {"RectTransform", "Canvas", "Camera", "Text", "Image", "SpriteRenderer", "Button", "Toggle",
                           "ToggleGroup", "InputField", "ScrollRect", "GridLayout", "SafeArea", "BoxCollider2D",
                           "AudioSource"}) {
    SCOPED_TRACE(name);
    auto component = registry.Make(name);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->TypeName(), name);
    auto copy = component->Clone();
    ASSERT_NE(copy, nullptr);
    // Catches a type that inherits Clone from its base and so copies itself as something else.
    EXPECT_EQ(copy->TypeName(), name);
  }
}

}  // namespace
