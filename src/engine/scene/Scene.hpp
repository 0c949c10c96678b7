#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Behaviour.hpp"
#include "engine/scene/GameObject.hpp"

namespace engine {

class Scheduler;

// The tree of live objects and the per-frame work on it: behaviour lifecycle, deferred destroys,
// and lookups. Objects created in the scene live for the whole run unless destroyed.
// Lookups never throw: a failed lookup is a null result.
class Scene {
 public:
  explicit Scene(Scheduler& scheduler);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  Scheduler& GetScheduler() const { return *scheduler_; }

  // A new empty object under parent (a root when parent is null). Awake runs for components that
  // are attached later, at the time they are attached.
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Adopts a tree built outside the scene (the scene loader's output) and wakes it up.
  GameObject* Adopt(std::unique_ptr<GameObject> tree, GameObject* parent = nullptr);
  // Adopts several root trees as one batch: every object exists before the first Awake runs.
  void AdoptRoots(std::vector<std::unique_ptr<GameObject>> trees);
  // Deep copy of a template (or of any object) with its components, under parent.
  GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
  GameObject* Instantiate(const GameObject& original, GameObject* parent, Vec3 localPosition, float localRotation);

  // Removed at the end of the frame; handles read as gone from then on.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  // Removed now, OnDestroy first (children before parents).
  void DestroyImmediate(GameObject* object);

  const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }
  // By name anywhere in the scene, hidden objects included; the first in tree order.
  GameObject* Find(std::string_view name) const;
  // "Canvas/Panel/Button": a root by name, then child names below it.
  GameObject* FindPath(std::string_view path) const;
  // First active object with the tag, and all of them.
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;

  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& root : roots_)
      if (auto* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& root : roots_) root->GetComponentsInChildren<T>(out, includeInactive);
    return out;
  }

  // Frame steps, called by the engine loop in this order.
  void RunUpdate();      // Start for newcomers, then Update, in creation order
  void RunLateUpdate();  // LateUpdate, in creation order
  void FlushDestroyed(); // the deferred destroys of this frame

  // Called by GameObject when components come and go.
  void OnComponentAttached(Component& component);
  void OnComponentDetached(Component& component);
  void OnRootAdded(std::unique_ptr<GameObject> root, std::size_t index);
  std::unique_ptr<GameObject> OnRootRemoved(GameObject& root);

 private:
  static std::unique_ptr<GameObject> CloneTree(const GameObject& original);
  void Wake(GameObject& object);
  void TearDown(GameObject& object);
  void DrainAwake();

  Scheduler* scheduler_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Ref<Behaviour>> behaviours_;  // in creation order
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<Ref<Behaviour>> pendingAwake_;  // registered, Awake not yet run
  bool waking_ = false;
};

}  // namespace engine
