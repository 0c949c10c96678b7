/*
 * Keeps a one-line text and its edit state, and tells listeners when either changes. Each frame
 * Update hands the engine's input to Process, which edits a copy of the text, stores it if it
 * differs, notifies, and then ends the edit on submit. Text set from code or loaded passes through
 * Limited instead. Listeners may destroy the field, so both notifications go through Tell, which
 * watches a handle.
 */
#include "engine/ui/InputField.hpp"

#include "engine/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/input/Input.hpp"
#include "engine/res/PropertyBag.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/Utf8.hpp"

namespace engine {
namespace {

// Runs listeners on a copy of the list with a copy of the text; stops once the field is gone.
void Tell(const Ref<InputField>& field, std::vector<std::function<void(const std::string&)>> listeners,
          const std::string& text) {
  // The text is held by reference, so callers pass a local copy: text_ itself would die with a
  // field destroyed by a listener.
  for (auto& listener : listeners) {
    if (!field) {
      Log::Debug("input field destroyed by a listener: remaining listeners dropped");
      return;
    }
    if (listener) listener(text);
  }
}

bool IsControl(std::string_view codePoint) {
  const auto byte = static_cast<unsigned char>(codePoint.front());
  return codePoint.size() == 1 && (byte < 0x20 || byte == 0x7F);
}

}  // namespace

InputField::InputField(const InputField& other)
    : ComponentOf(other), placeholder(other.placeholder), characterLimit(other.characterLimit), text_(other.text_) {}

std::string InputField::Limited(std::string_view text) const {
  if (characterLimit <= 0) return std::string(text);
  return std::string(utf8::Prefix(text, static_cast<std::size_t>(characterLimit)));
}

void InputField::SetTextWithoutNotify(std::string_view text) { text_ = Limited(text); }

void InputField::SetText(std::string_view text) {
  std::string limited = Limited(text);
  // Compared after the cut: with a limit of 3 and "abc" stored, setting "abcd" notifies nobody.
  if (limited == text_) return;
  text_ = std::move(limited);
  NotifyValueChanged();
}

void InputField::NotifyValueChanged() {
  const std::string text = text_;
  Tell(Ref<InputField>(this), onValueChanged, text);
}

int InputField::CaretPosition() const {
  return focused_ ? static_cast<int>(utf8::CodePointCount(text_)) : -1;
}

bool InputField::Focus() {
  if (!IsInteractable()) {
    Log::Debug("input field \"" + Owner().Name() + "\" not focused: not interactable or not active");
    return false;
  }
  focused_ = true;
  return true;
}

void InputField::EndEdit() {
  if (!focused_) return;
  // Cleared before the listeners run, so one that calls EndEdit again returns at once instead of
  // recursing.
  focused_ = false;
  const std::string text = text_;
  Tell(Ref<InputField>(this), onEndEdit, text);
}

void InputField::Process(const Input& input) {
  if (!focused_) return;
  if (!IsInteractable()) {
    EndEdit();  // switched off mid-edit: the edit ends as if the user had left it
    return;
  }
  std::string edited = text_;
  for (int i = 0; i < input.BackspaceCount() && !edited.empty(); ++i) utf8::PopBack(edited);
  const std::string_view typed = input.TypedText();
  std::size_t count = utf8::CodePointCount(edited);
  const auto limit = static_cast<std::size_t>(characterLimit);
  for (std::size_t pos = 0; pos < typed.size();) {
    const std::string_view codePoint = typed.substr(pos, utf8::CodePointLength(typed, pos));
    pos += codePoint.size();
    if (IsControl(codePoint)) continue;
    // With a limit of 3, "ab" plus typed "xyz" gives "abx"; the rest is dropped.
    if (characterLimit > 0 && count >= limit) break;
    edited += codePoint;
    ++count;
  }
  // Taken before notifying, since a listener may destroy this field; no member may be touched
  // afterwards until the handle is tested.
  const Ref<InputField> self(this);
  if (edited != text_) {
    text_ = std::move(edited);
    NotifyValueChanged();
  }
  if (self && input.SubmitPressedThisFrame()) EndEdit();
}

void InputField::Update() {
  if (Engine* engine = Engine::Current()) Process(engine->input);
}

void InputField::Load(const PropertyBag& bag) {
  Selectable::Load(bag);
  // Read before the text, which is cut to this limit below.
  bag.Read("characterLimit", characterLimit);
  bag.Read("placeholder", placeholder);
  std::string text = text_;
  bag.Read("text", text);
  SetTextWithoutNotify(text);
}

}  // namespace engine
