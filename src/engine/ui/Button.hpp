#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/scene/Component.hpp"
#include "engine/ui/PersistentCall.hpp"
#include "engine/ui/Selectable.hpp"

namespace engine {

// A clickable widget. A click runs the operations bound in the scene file ("onClick": an array of
// "Type.Operation[:argument]"), then the listeners added at run time. Runtime listeners belong to
// this instance only: a copy made by Instantiate starts without them, as the platform's do.
// It draws nothing itself; an Image on the same object usually gives it its look and hit area.
class Button final : public ComponentOf<Button, Selectable> {
 public:
  static constexpr std::string_view kTypeName = "Button";

  Button() = default;
  Button(const Button& other);

  std::vector<std::function<void()>> onClick;

  const std::vector<PersistentCall>& PersistentCalls() const { return persistentCalls_; }
  void AddPersistentCall(PersistentCall call) { persistentCalls_.push_back(std::move(call)); }

  // Runs the bound calls, then the listeners, when interactable and active; false when dropped.
  // A call that destroys the button stops the rest.
  bool Click();
  void OnPointerClick() override { Click(); }

  void Load(const PropertyBag& bag) override;

 private:
  std::vector<PersistentCall> persistentCalls_;
};

}  // namespace engine
