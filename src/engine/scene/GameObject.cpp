/*
 * Maintains the tree of game objects and the ownership inside it. A node is held by its parent's
 * children_ or by its scene's root list, and parent_ points back without owning. Moves take
 * ownership out with Detach and hand it on through AdoptChild or Scene::OnRootAdded. Components
 * attached to or removed from an object in a scene are reported to that scene, which wakes or
 * shuts down behaviours; in a template tree nothing is reported.
 */
#include "engine/scene/GameObject.hpp"

#include <algorithm>
#include <atomic>

#include "engine/core/Log.hpp"
#include "engine/scene/Scene.hpp"

namespace engine {
namespace {
// Atomic, so objects built on several threads at once still get distinct serials.
std::atomic<std::uint64_t> gNextSerial{1};
}

Transform& Component::OwnerTransform() const { return owner_->transform; }

GameObject::GameObject(std::string name) : name_(std::move(name)), serial_(gNextSerial++) {}

GameObject::~GameObject() {
  // Children go first, then this object's components, so nothing outlives what it hangs on.
  children_.clear();
  components_.clear();
}

bool GameObject::ActiveInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

GameObject& GameObject::Root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

GameObject* GameObject::Child(std::size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

int GameObject::SiblingIndex() const {
  // A template root has no sibling list, so its own children_ stands in; this object is not among
  // them and the result is 0.
  const auto& siblings = parent_ ? parent_->children_ : (scene_ ? scene_->Roots() : children_);
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return static_cast<int>(i);
  return 0;
}

void GameObject::SetSiblingIndex(std::size_t index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
  auto self = std::move(*it);
  siblings.erase(it);
  // The index counts positions with this object already taken out. Moving A to 3 in A, B, C leaves
  // two siblings, so 3 is clamped to 2 and the order becomes B, C, A.
  index = std::min(index, siblings.size());
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

void GameObject::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(parent_->children_.size());
}

bool GameObject::IsChildOf(const GameObject& ancestor) const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

bool GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent_) return true;
  // A parentless object outside a scene is a template root: its owner is not ours to take over.
  if (!scene_ && (!parent_ || !newParent)) return false;
  // IsChildOf counts the object itself, so this also refuses making an object its own parent. The
  // scene test keeps a move within one scene or one template tree.
  if (newParent && (newParent->IsChildOf(*this) || newParent->scene_ != scene_)) return false;
  // Read before Detach, while the old parent chain still defines the world position.
  const Vec3 world = transform.Position();
  auto self = Detach();
  if (newParent) {
    newParent->AdoptChild(std::move(self), newParent->children_.size());
  } else {
    scene_->OnRootAdded(std::move(self), scene_->Roots().size());
  }
  if (worldPositionStays) transform.SetPosition(world);
  return true;
}

// An object without a parent must be in a scene, because its owner is then the scene's root list.
// scene_ is left as it was, since SetParent puts the object back into the same scene.
std::unique_ptr<GameObject> GameObject::Detach() {
  if (parent_) {
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
    auto self = std::move(*it);
    siblings.erase(it);
    parent_ = nullptr;
    return self;
  }
  return scene_->OnRootRemoved(*this);
}

GameObject* GameObject::AddChild(std::unique_ptr<GameObject> child) {
  if (!child) return nullptr;
  // Linking into a live tree here would leave the child's scene_ null and its behaviours
  // unregistered; Scene::Adopt does both. A refused child is destroyed, as its ownership was
  // already passed in.
  if (scene_ || child->scene_ || child->parent_) {
    Log::Debug("child \"" + child->Name() + "\" not added to \"" + name_ + "\": live trees grow through the scene");
    return nullptr;
  }
  GameObject* raw = child.get();
  AdoptChild(std::move(child), children_.size());
  return raw;
}

void GameObject::AdoptChild(std::unique_ptr<GameObject> child, std::size_t index) {
  child->parent_ = this;
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

void GameObject::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& child : children_) child->SetSceneRecursive(scene);
}

// Takes the first child matching each step and does not backtrack: for "A/B" with two children
// named A, only the first is searched for B. A trailing slash is ignored, so "A/" finds A.
GameObject* GameObject::Find(std::string_view path) const {
  if (path.empty()) return nullptr;
  const GameObject* current = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view step = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const GameObject* next = nullptr;
    for (auto& child : current->children_)
      if (child->name_ == step) {
        next = child.get();
        break;
      }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<GameObject*>(current);
}

GameObject* GameObject::FindInDescendants(std::string_view name) {
  if (name_ == name) return this;
  for (auto& child : children_)
    if (auto* found = child->FindInDescendants(name)) return found;
  return nullptr;
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
  if (!component) return nullptr;
  // Set before the scene is told, because Awake may run inside OnComponentAttached and needs its
  // owner.
  component->owner_ = this;
  Component* raw = component.get();
  components_.push_back(std::move(component));
  if (scene_) scene_->OnComponentAttached(*raw);
  return raw;
}

bool GameObject::RemoveComponent(Component& component) {
  auto it = std::find_if(components_.begin(), components_.end(), [&](auto& c) { return c.get() == &component; });
  if (it == components_.end()) return false;
  // The component is still in the list while OnDestroy runs, so the handler can still reach it
  // through its owner.
  if (scene_) scene_->OnComponentDetached(component);
  // OnComponentDetached may have changed the list (OnDestroy adding components): find it again.
  it = std::find_if(components_.begin(), components_.end(), [&](auto& c) { return c.get() == &component; });
  if (it != components_.end()) components_.erase(it);
  return true;
}

}  // namespace engine
