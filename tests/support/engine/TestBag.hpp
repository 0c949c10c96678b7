/*
 * Holds named values in a map and answers typed queries about them through the engine's property
 * bag interface. The Set overloads turn their argument into one variant type, and the typed
 * getters all read it back through Get. Failed reads add a line to errors and return empty instead
 * of throwing, so a test checks that list afterwards.
 */
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/res/BindingTable.hpp"
#include "engine/res/PropertyBag.hpp"

namespace enginetest {

// A property bag filled by hand, standing in for one component of a scene file. Type mismatches
// and unknown bindings are recorded in errors, as the loader would record them.
class TestBag final : public engine::PropertyBag {
 public:
  using Value = std::variant<std::nullptr_t, double, bool, std::string, std::vector<double>, std::vector<std::string>>;

  // The table is not owned and must outlive the bag; without one, every Binding call records an
  // error and returns null.
  explicit TestBag(const engine::BindingTable* bindings = nullptr) : bindings_(bindings) {}

  TestBag& Set(std::string key, Value value) {
    values_[std::move(key)] = std::move(value);
    return *this;
  }
  // Without this overload a string literal would convert to bool, which C++ prefers over building
  // a Value.
  TestBag& Set(std::string key, const char* text) { return Set(std::move(key), Value(std::string(text))); }
  TestBag& Set(std::string key, bool flag) { return Set(std::move(key), Value(flag)); }
  TestBag& Set(std::string key, double number) { return Set(std::move(key), Value(number)); }
  // An int would otherwise be ambiguous between bool and double; 3 is stored as 3.0 and reads as a
  // Number.
  TestBag& Set(std::string key, int number) { return Set(std::move(key), Value(static_cast<double>(number))); }

  // Mutable because the const getters append to it.
  mutable std::vector<std::string> errors;

  // The case numbers follow the order of Value's alternatives, so both must change together. Both
  // vector types report Array.
  Kind KindOf(std::string_view key) const override {
    auto it = values_.find(key);
    if (it == values_.end()) return Kind::Absent;
    switch (it->second.index()) {
      case 0: return Kind::Null;
      case 1: return Kind::Number;
      case 2: return Kind::Bool;
      case 3: return Kind::String;
      default: return Kind::Array;
    }
  }
  std::optional<double> Number(std::string_view key) const override { return Get<double>(key); }
  std::optional<bool> Bool(std::string_view key) const override { return Get<bool>(key); }
  std::optional<std::string> String(std::string_view key) const override { return Get<std::string>(key); }
  std::optional<std::vector<double>> Numbers(std::string_view key) const override {
    return Get<std::vector<double>>(key);
  }
  std::optional<std::vector<std::string>> Strings(std::string_view key) const override {
    return Get<std::vector<std::string>>(key);
  }
  void Fail(std::string message) const override { errors.push_back(std::move(message)); }
  const engine::BindingTable::Operation* Binding(std::string_view name) const override {
    const auto* operation = bindings_ ? bindings_->Find(name) : nullptr;
    if (!operation) errors.push_back("unknown binding \"" + std::string(name) + "\"");
    return operation;
  }

 private:
  // An absent key gives nullopt silently; a stored null counts as a wrong type and is recorded.
  template <class T>
  std::optional<T> Get(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (const T* value = std::get_if<T>(&it->second)) return *value;
    errors.push_back("property \"" + std::string(key) + "\" has the wrong type");
    return std::nullopt;
  }

  const engine::BindingTable* bindings_;
  // The transparent comparator lets find take a string_view without building a string.
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace enginetest
