#pragma once

#include <string>

#include "engine/core/Math.hpp"
#include "engine/input/Input.hpp"
#include "engine/scene/RectTransform.hpp"
#include "engine/ui/EventSystem.hpp"
#include "support/engine/MiniWorld.hpp"

namespace enginetest {

// A scene on a 720 x 1280 screen, where a default canvas maps one canvas unit to one pixel, with
// helpers to build boxes at exact places and to release the pointer at a point.
struct UiWorld : MiniWorld {
  static constexpr engine::Vec2 kScreen{720.f, 1280.f};
  engine::Input input;

  engine::GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0) {
    auto* object = scene.CreateObject(name);
    object->AddComponent<engine::RectTransform>();
    object->AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
    return object;
  }
  // A box whose lower-left corner sits at box.x, box.y of its parent's box, in the parent's units.
  engine::GameObject* MakeBox(const std::string& name, engine::GameObject* parent, engine::Rect box) {
    auto* object = scene.CreateObject(name, parent);
    auto* rect = object->AddComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = engine::Vec2{0.f, 0.f};
    rect->sizeDelta = {box.width, box.height};
    rect->SetAnchoredPosition({box.x, box.y});
    return object;
  }
  bool ReleaseAt(engine::Vec2 point, engine::Vec2 screen = kScreen) {
    input.BeginFrame();
    input.PointerDown(point);
    input.PointerUp(point);
    return engine::DispatchPointer(scene, input, screen);
  }
};

}  // namespace enginetest
