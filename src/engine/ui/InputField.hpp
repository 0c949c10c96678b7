#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.hpp"
#include "engine/ui/Selectable.hpp"

namespace engine {

class Input;

// A one-line text entry. A click (through the event system) focuses it; while focused it takes the
// frame's typed text and backspaces in its Update, and the enter key or a release anywhere else
// ends the edit. Lengths count code points, so a limit of 3 holds three letters of any script.
// Control characters (line breaks, tabs) are dropped: the field is one line.
// Typing adds and removes at the end only, so a focused field's caret stands after its text
// (CaretPosition); drawing it is the platform's. Selection and the on-screen keyboard are the
// platform's business too.
class InputField final : public ComponentOf<InputField, Selectable> {
 public:
  static constexpr std::string_view kTypeName = "InputField";

  InputField() = default;
  InputField(const InputField& other);  // not focused, without runtime listeners

  std::string placeholder;  // shown while the text is empty
  int characterLimit = 0;   // 0 for none

  std::vector<std::function<void(const std::string&)>> onValueChanged;
  std::vector<std::function<void(const std::string&)>> onEndEdit;

  const std::string& Text() const { return text_; }
  // Cut to the limit; listeners of onValueChanged hear of a change.
  void SetText(std::string_view text);
  void SetTextWithoutNotify(std::string_view text);

  bool IsFocused() const { return focused_; }
  // Where the caret stands while the field is focused, in code points from the start; -1 when it
  // is not focused (no caret shows).
  int CaretPosition() const;
  // Starts an edit when interactable; false when refused.
  bool Focus();
  // Ends the edit of a focused field and tells onEndEdit; nothing when not focused.
  void EndEdit();
  // One frame of keyboard input for a focused field: backspaces first, then the typed text, then
  // enter. Update feeds it the engine's input.
  void Process(const Input& input);

  void OnPointerClick() override { Focus(); }
  void Update() override;
  void Load(const PropertyBag& bag) override;

 private:
  std::string Limited(std::string_view text) const;
  void NotifyValueChanged();

  std::string text_;
  bool focused_ = false;
};

}  // namespace engine
