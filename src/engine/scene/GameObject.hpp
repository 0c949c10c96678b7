#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.hpp"
#include "engine/scene/Object.hpp"
#include "engine/scene/Transform.hpp"

namespace engine {

class Scene;

// A named node of the scene tree. It owns its children and its components; it is either part of a
// scene (then its behaviours run) or part of a template (then nothing of it runs until a copy is
// made with Scene::Instantiate). Its own active flag hides it and everything below it.
class GameObject final : public Object {
 public:
  explicit GameObject(std::string name = "GameObject");
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;  // false when this or any ancestor is inactive
  void SetActive(bool active) { activeSelf_ = active; }

  Transform transform{*this};

  // The scene this object belongs to, or null for a template tree.
  Scene* GetScene() const { return scene_; }
  GameObject* Parent() const { return parent_; }
  GameObject& Root();
  std::size_t ChildCount() const { return children_.size(); }
  GameObject* Child(std::size_t index) const;
  const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }
  int SiblingIndex() const;
  void SetSiblingIndex(std::size_t index);
  void SetAsLastSibling();
  // Moves this object under newParent (null makes it a root of its scene). With worldPositionStays
  // the world position is kept; otherwise the local values are kept. Refused for a descendant.
  bool SetParent(GameObject* newParent, bool worldPositionStays = false);
  bool IsChildOf(const GameObject& ancestor) const;
  // Builds a tree outside any scene (templates, loader output): appends child and returns it.
  // Refused (null) when this object is already in a scene; use Scene::Adopt there.
  GameObject* AddChild(std::unique_ptr<GameObject> child);

  // A path of child names below this object, "SafeArea/UseName"; null when any step is missing.
  GameObject* Find(std::string_view path) const;
  // Depth-first search of this object and its descendants, hidden ones included.
  GameObject* FindInDescendants(std::string_view name);

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    return static_cast<T*>(Attach(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Component* Attach(std::unique_ptr<Component> component);
  bool RemoveComponent(Component& component);  // immediate; OnDestroy runs for behaviours

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then descendants depth-first; hidden ones only with includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& child : children_)
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& child : children_) child->GetComponentsInChildren<T>(out, includeInactive);
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Set by Scene::Destroy; the object is removed at the end of the frame.
  bool IsPendingDestroy() const { return pendingDestroy_; }
  // Creation order across the whole process; behaviours update in this order.
  std::uint64_t Serial() const { return serial_; }

 private:
  friend class Scene;

  std::unique_ptr<GameObject> Detach();  // removes this from its parent or scene, returns ownership
  void AdoptChild(std::unique_ptr<GameObject> child, std::size_t index);
  void SetSceneRecursive(Scene* scene);

  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool pendingDestroy_ = false;
  std::uint64_t serial_;
  Scene* scene_ = nullptr;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
