#pragma once

#include <memory>
#include <string_view>

#include "engine/scene/Object.hpp"

namespace engine {

class GameObject;
class PropertyBag;
struct Transform;

// A piece of data or behaviour attached to one game object. Components are owned by their object
// and copied with it by Instantiate (through Clone). References a component holds to other objects
// are copied as they are, not remapped into the copy: resolve such links by name after creation.
class Component : public Object {
 public:
  Component() = default;
  Component(const Component& other) : Object(other) {}
  Component& operator=(const Component&) = delete;
  ~Component() override = default;

  GameObject& Owner() const { return *owner_; }
  Transform& OwnerTransform() const;

  // The name the scene files use for this type ("Text", "Button", "GameController").
  virtual std::string_view TypeName() const = 0;
  virtual std::unique_ptr<Component> Clone() const = 0;
  // Reads the component's properties from a scene file; unknown keys are the loader's business.
  virtual void Load(const PropertyBag&) {}

 private:
  friend class GameObject;
  GameObject* owner_ = nullptr;
};

// Gives a component type its Clone by copy construction and its scene-file name.
// Usage: class Text : public ComponentOf<Text> { static constexpr std::string_view kTypeName = "Text"; };
template <class Derived, class Base = Component>
class ComponentOf : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  std::string_view TypeName() const override { return Derived::kTypeName; }
};

}  // namespace engine
