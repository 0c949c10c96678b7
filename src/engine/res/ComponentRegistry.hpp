#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Component;

// Makes components by the type name a scene file uses. The engine registers its own types
// (RegisterEngineComponents); the game registers its behaviours the same way.
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;

  void Add(std::string typeName, Factory factory) { factories_[std::move(typeName)] = std::move(factory); }
  template <class T>
  void Add() {
    Add(std::string(T::kTypeName), [] { return std::make_unique<T>(); });
  }
  std::unique_ptr<Component> Make(std::string_view typeName) const {
    auto it = factories_.find(typeName);
    return it == factories_.end() ? nullptr : it->second();
  }
  bool Has(std::string_view typeName) const { return factories_.find(typeName) != factories_.end(); }

 private:
  std::map<std::string, Factory, std::less<>> factories_;
};

// Every component type of the engine: RectTransform, Canvas, Camera, the widgets, colliders, audio.
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace engine
