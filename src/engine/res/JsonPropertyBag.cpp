/*
 * Answers a component's typed reads from one JSON object. The reads and KindOf look a key up
 * through Find, where null means absent, so a missing key ends quietly while a present value of
 * the wrong type goes to WrongType and on to Fail. Fail writes the mutable error_, which lets
 * const reads leave a record for the loader to collect once the component has loaded.
 */
#include "engine/res/JsonPropertyBag.hpp"

namespace engine {

// The pointer leads into the JSON that the bag refers to, so it is good only while that document
// lives unchanged. A value that is not an object simply has no keys.
const nlohmann::ordered_json* JsonPropertyBag::Find(std::string_view key) const {
  if (!object_.is_object()) return nullptr;
  auto it = object_.find(std::string(key));
  return it == object_.end() ? nullptr : &*it;
}

void JsonPropertyBag::WrongType(std::string_view key, std::string_view expected) const {
  Fail("property \"" + std::string(key) + "\" should be " + std::string(expected));
}

void JsonPropertyBag::Fail(std::string message) const {
  // An empty message is replaced because an empty error_ means success: without the stock text,
  // the component's failure would pass unnoticed.
  if (error_.empty()) error_ = message.empty() ? "component failed to load" : std::move(message);
}

PropertyBag::Kind JsonPropertyBag::KindOf(std::string_view key) const {
  const auto* v = Find(key);
  if (!v) return Kind::Absent;
  if (v->is_null()) return Kind::Null;
  if (v->is_number()) return Kind::Number;
  if (v->is_boolean()) return Kind::Bool;
  if (v->is_string()) return Kind::String;
  if (v->is_array()) return Kind::Array;
  return Kind::Object;
}

std::optional<double> JsonPropertyBag::Number(std::string_view key) const {
  const auto* v = Find(key);
  // Only an absent key is quiet. A key holding null is present, so it falls through to the type
  // error below.
  if (!v) return std::nullopt;
  if (v->is_number()) return v->get<double>();
  WrongType(key, "a number");
  return std::nullopt;
}

std::optional<bool> JsonPropertyBag::Bool(std::string_view key) const {
  const auto* v = Find(key);
  if (!v) return std::nullopt;
  if (v->is_boolean()) return v->get<bool>();
  WrongType(key, "true or false");
  return std::nullopt;
}

std::optional<std::string> JsonPropertyBag::String(std::string_view key) const {
  const auto* v = Find(key);
  if (!v) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  WrongType(key, "a string");
  return std::nullopt;
}

std::optional<std::vector<double>> JsonPropertyBag::Numbers(std::string_view key) const {
  const auto* v = Find(key);
  if (!v) return std::nullopt;
  std::vector<double> out;
  if (v->is_array()) {
    for (const auto& item : *v) {
      if (!item.is_number()) break;
      out.push_back(item.get<double>());
    }
    // The loop stops at the first unfit item, so equal sizes prove that all of them fitted: [1,
    // "a", 3] leaves one of three and becomes an error. An empty array gives an empty list.
    if (out.size() == v->size()) return out;
  }
  WrongType(key, "an array of numbers");
  return std::nullopt;
}

std::optional<std::vector<std::string>> JsonPropertyBag::Strings(std::string_view key) const {
  const auto* v = Find(key);
  if (!v) return std::nullopt;
  std::vector<std::string> out;
  if (v->is_array()) {
    for (const auto& item : *v) {
      if (!item.is_string()) break;
      out.push_back(item.get<std::string>());
    }
    if (out.size() == v->size()) return out;
  }
  WrongType(key, "an array of strings");
  return std::nullopt;
}

const BindingTable::Operation* JsonPropertyBag::Binding(std::string_view name) const {
  // Tolerate the file's full "Name:argument" form; the argument is the component's to split off.
  const std::string_view bare = name.substr(0, name.find(':'));
  if (const auto* operation = bindings_.Find(bare)) return operation;
  Fail("unknown binding \"" + std::string(bare) + "\"");
  return nullptr;
}

}  // namespace engine
