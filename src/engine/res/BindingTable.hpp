#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class GameObject;

// The game's operations that scene files may bind to widgets by name ("GameController.GameWithComp").
// A binding in a file may carry one text argument after a colon ("GameController.SelectRoom:500");
// the operation receives the widget's object and that argument (empty when none).
class BindingTable {
 public:
  using Operation = std::function<void(GameObject& sender, std::string_view argument)>;

  void Add(std::string name, Operation operation) { operations_[std::move(name)] = std::move(operation); }
  const Operation* Find(std::string_view name) const {
    auto it = operations_.find(name);
    return it == operations_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, Operation, std::less<>> operations_;
};

}  // namespace engine
