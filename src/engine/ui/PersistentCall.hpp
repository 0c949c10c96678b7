#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/res/BindingTable.hpp"

namespace engine {

class Component;
class PropertyBag;

// A game operation that a scene file binds to a widget event ("GameController.SelectRoom:500"),
// resolved once at load so a click never looks a name up. Unlike runtime listeners these are part
// of the widget's saved state and are copied with it.
struct PersistentCall {
  std::string name;          // "GameController.SelectRoom"
  std::string argument;      // "500"; empty when the binding carries none
  bool hasArgument = false;  // a fixed argument from the file, which wins over the event's own value
  BindingTable::Operation operation;
};

// Parses "Type.Operation" or "Type.Operation:argument" (split at the first colon) and resolves the
// name through the bag. An unknown name gives nothing; the bag has already recorded the load error.
std::optional<PersistentCall> ParsePersistentCall(const PropertyBag& bag, std::string_view binding);

// Reads an array of binding strings under key; entries that do not resolve are left out.
std::vector<PersistentCall> LoadPersistentCalls(const PropertyBag& bag, std::string_view key);

// Runs calls in order with the widget's object as sender and, for calls without an argument of their
// own, eventArgument. Works on its own copy of the list, so an operation may change or destroy the
// widget; once the widget is gone the rest are dropped. Returns whether the widget is still alive.
bool InvokePersistentCalls(std::vector<PersistentCall> calls, Component& widget, std::string_view eventArgument);

}  // namespace engine
