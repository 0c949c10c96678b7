#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace game {

// Receives the named fields of a component for the driver's `get` answer and for tests.
class InspectWriter {
 public:
  virtual ~InspectWriter() = default;
  virtual void Field(std::string_view name, bool value) = 0;
  virtual void Field(std::string_view name, int value) = 0;
  virtual void Field(std::string_view name, double value) = 0;
  virtual void Field(std::string_view name, std::string_view value) = 0;
  virtual void Field(std::string_view name, const std::vector<int>& values) = 0;
  void Field(std::string_view name, float value) { Field(name, static_cast<double>(value)); }
  void Field(std::string_view name, const char* value) { Field(name, std::string_view(value)); }
};

// A game component that shows its named fields (Cell.index, Cell.celltype, Timer.timeLeft, ...)
// to the driver. Only fields a player or a test needs to read belong here.
class Inspectable {
 public:
  virtual ~Inspectable() = default;
  virtual void Inspect(InspectWriter& out) const = 0;
};

}  // namespace game
