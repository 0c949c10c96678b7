#pragma once

// Internal to the loaders' .cpp files: unlike the public headers it brings in the JSON library.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/res/BindingTable.hpp"
#include "engine/res/PropertyBag.hpp"

namespace engine {

// The properties of one component, read from its object in a scene file. It keeps the first error
// only (a wrong-typed read, an unknown binding, a Fail from the component): later errors are
// usually knock-on effects, and the loader stops at the first one anyway. Messages name the key
// but not the file or object; the loader adds those. It does not own the JSON it reads.
class JsonPropertyBag final : public PropertyBag {
 public:
  JsonPropertyBag(const nlohmann::ordered_json& object, const BindingTable& bindings)
      : object_(object), bindings_(bindings) {}

  Kind KindOf(std::string_view key) const override;
  std::optional<double> Number(std::string_view key) const override;
  std::optional<bool> Bool(std::string_view key) const override;
  std::optional<std::string> String(std::string_view key) const override;
  std::optional<std::vector<double>> Numbers(std::string_view key) const override;
  std::optional<std::vector<std::string>> Strings(std::string_view key) const override;
  void Fail(std::string message) const override;
  const BindingTable::Operation* Binding(std::string_view name) const override;

  // The first error recorded, empty when none.
  const std::string& Error() const { return error_; }

 private:
  const nlohmann::ordered_json* Find(std::string_view key) const;
  void WrongType(std::string_view key, std::string_view expected) const;

  const nlohmann::ordered_json& object_;
  const BindingTable& bindings_;
  mutable std::string error_;  // reads are const for the component; the error is the bag's own record
};

}  // namespace engine
