/*
 * Turns binding strings from a scene file into ready-to-run operations and runs them for a widget
 * event. Loading resolves each name once and keeps the operation in the call, so invoking needs no
 * property bag.
 */
#include "engine/ui/PersistentCall.hpp"

#include "engine/core/Log.hpp"
#include "engine/res/PropertyBag.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/GameObject.hpp"

namespace engine {

std::optional<PersistentCall> ParsePersistentCall(const PropertyBag& bag, std::string_view binding) {
  const auto colon = binding.find(':');
  PersistentCall call;
  // Without a colon, substr takes the whole string as the name.
  call.name = std::string(binding.substr(0, colon));
  if (colon != std::string_view::npos) {
    call.argument = std::string(binding.substr(colon + 1));
    // Kept apart from the text because "A.B:" passes an empty argument, while "A.B" passes the
    // event's own.
    call.hasArgument = true;
  }
  const BindingTable::Operation* operation = bag.Binding(call.name);
  if (!operation || !*operation) return std::nullopt;
  call.operation = *operation;
  return call;
}

std::vector<PersistentCall> LoadPersistentCalls(const PropertyBag& bag, std::string_view key) {
  std::vector<PersistentCall> calls;
  const auto bindings = bag.Strings(key);
  if (!bindings) return calls;
  for (const auto& binding : *bindings)
    if (auto call = ParsePersistentCall(bag, binding)) calls.push_back(std::move(*call));
  return calls;
}

bool InvokePersistentCalls(std::vector<PersistentCall> calls, Component& widget, std::string_view eventArgument) {
  const Ref<Component> alive(&widget);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    // The widget is alive on entry, so this can only fail after a call has run and i - 1 is valid.
    if (!alive) {
      Log::Debug("widget destroyed by \"" + calls[i - 1].name + "\": " + std::to_string(calls.size() - i) +
                 " bound call(s) after it dropped");
      return false;
    }
    const PersistentCall& call = calls[i];
    call.operation(widget.Owner(), call.hasArgument ? std::string_view(call.argument) : eventArgument);
  }
  // The last call may also have destroyed the widget.
  return static_cast<bool>(alive);
}

}  // namespace engine
