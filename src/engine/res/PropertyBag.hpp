#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/res/BindingTable.hpp"

namespace engine {

// The properties of one component as read from a scene file, without exposing the file format.
// Typed reads return nothing when the key is absent; a key that is present with the wrong type
// records a load error naming the key (the loader adds the file and object path) and returns nothing.
class PropertyBag {
 public:
  enum class Kind { Absent, Null, Number, Bool, String, Array, Object };

  virtual ~PropertyBag() = default;

  virtual Kind KindOf(std::string_view key) const = 0;
  bool Has(std::string_view key) const { return KindOf(key) != Kind::Absent; }
  virtual std::optional<double> Number(std::string_view key) const = 0;
  virtual std::optional<bool> Bool(std::string_view key) const = 0;
  virtual std::optional<std::string> String(std::string_view key) const = 0;
  virtual std::optional<std::vector<double>> Numbers(std::string_view key) const = 0;
  virtual std::optional<std::vector<std::string>> Strings(std::string_view key) const = 0;
  // Records a load error for this component (for values that parse but make no sense).
  virtual void Fail(std::string message) const = 0;
  // The game operation bound under name ("GameController.GameWithComp", without any ":argument");
  // an unknown name records a load error and gives null.
  virtual const BindingTable::Operation* Binding(std::string_view name) const = 0;

  // Reads into out when present and well-typed; leaves out untouched otherwise.
  void Read(std::string_view key, float& out) const;
  void Read(std::string_view key, int& out) const;
  void Read(std::string_view key, bool& out) const;
  void Read(std::string_view key, std::string& out) const;
  void Read(std::string_view key, Vec2& out) const;   // [x, y]
  void Read(std::string_view key, Vec3& out) const;   // [x, y] or [x, y, z]
  void Read(std::string_view key, Rect& out) const;   // [x, y, width, height]
  void Read(std::string_view key, Color& out) const;  // [r, g, b] or [r, g, b, a], 0..1, or "#RRGGBB[AA]"
};

}  // namespace engine
