/*
 * Runs the life of a scene's objects, from adoption through waking, starting and updating to
 * destruction, and looks them up by name or tag. Adopt links a detached tree in, registers its
 * behaviours and lets DrainAwake wake them. Destroy only queues; FlushDestroyed later does the
 * removal and prunes behaviours_. The queues and behaviours_ hold handles that read empty once
 * their object dies, so passes skip dead entries. The awoken_, started_ and destroyed_ flags keep
 * Awake, Start and OnDestroy from repeating.
 */
#include "engine/scene/Scene.hpp"

#include <algorithm>

#include "engine/core/Log.hpp"
#include "engine/routine/Scheduler.hpp"

namespace engine {

Scene::Scene(Scheduler& scheduler) : scheduler_(&scheduler) {}

Scene::~Scene() {
  // Shut down children-first, as a destroy would, so OnDestroy sees a consistent tree.
  while (!roots_.empty()) DestroyImmediate(roots_.back().get());
}

// The copy has no scene while it is built, so Attach reports nothing and no Awake runs until Adopt
// takes the finished tree.
std::unique_ptr<GameObject> Scene::CloneTree(const GameObject& original) {
  auto copy = std::make_unique<GameObject>(original.Name());
  copy->SetTag(original.Tag());
  copy->SetActive(original.ActiveSelf());
  copy->transform = original.transform;
  for (auto& component : original.Components()) copy->Attach(component->Clone());
  for (auto& child : original.Children()) copy->AdoptChild(CloneTree(*child), copy->children_.size());
  return copy;
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
  return Adopt(std::make_unique<GameObject>(std::move(name)), parent);
}

GameObject* Scene::Adopt(std::unique_ptr<GameObject> tree, GameObject* parent) {
  if (!tree) return nullptr;
  // On refusal the tree is destroyed when this call ends, because the caller has already given up
  // ownership.
  if (parent && parent->GetScene() != this) {
    Log::Debug("object \"" + tree->Name() + "\" not added: its parent is not in this scene");
    return nullptr;
  }
  GameObject* raw = tree.get();
  if (parent) {
    parent->AdoptChild(std::move(tree), parent->children_.size());
  } else {
    OnRootAdded(std::move(tree), roots_.size());
  }
  // Register every behaviour first, then wake them parent-first, so an Awake can find its siblings.
  raw->SetSceneRecursive(this);
  std::vector<Behaviour*> fresh;
  // Inactive objects are included, so their behaviours are registered and get Awake at once; Start
  // waits until they are active.
  raw->GetComponentsInChildren<Behaviour>(fresh, true);
  for (auto* b : fresh) {
    behaviours_.emplace_back(b);
    pendingAwake_.emplace_back(b);
  }
  DrainAwake();
  return raw;
}

void Scene::AdoptRoots(std::vector<std::unique_ptr<GameObject>> trees) {
  // False when called from inside an Awake. The drain already running will then reach the new
  // entries, and clearing the flag here would let a nested drain start.
  const bool outer = !waking_;
  waking_ = true;  // hold every Awake until the whole batch is in place
  for (auto& tree : trees) Adopt(std::move(tree));
  if (outer) {
    waking_ = false;
    DrainAwake();
  }
}

GameObject* Scene::Instantiate(const GameObject& original, GameObject* parent) {
  return Adopt(CloneTree(original), parent);
}

GameObject* Scene::Instantiate(const GameObject& original, GameObject* parent, Vec3 localPosition,
                               float localRotation) {
  auto copy = CloneTree(original);
  // Placed before Adopt, so Awake already sees the final position and rotation.
  copy->transform.localPosition = localPosition;
  copy->transform.localRotation = localRotation;
  return Adopt(std::move(copy), parent);
}

void Scene::OnComponentAttached(Component& component) {
  auto* behaviour = dynamic_cast<Behaviour*>(&component);
  if (!behaviour) return;
  behaviours_.emplace_back(behaviour);
  pendingAwake_.emplace_back(behaviour);
  DrainAwake();
}

void Scene::DrainAwake() {
  // An Awake that creates objects only queues them; the outermost call wakes everything in order.
  if (waking_) return;
  waking_ = true;
  // Indexed, with the size read again each turn, because an Awake may append to the list and move
  // its storage.
  for (std::size_t i = 0; i < pendingAwake_.size(); ++i) {
    Behaviour* b = pendingAwake_[i].Get();
    if (b && !b->awoken_ && !b->destroyed_) {
      // Set before the call, so a behaviour removed during its own Awake still gets OnDestroy.
      b->awoken_ = true;
      b->Awake();
    }
  }
  pendingAwake_.clear();
  waking_ = false;
}

void Scene::OnComponentDetached(Component& component) {
  auto* behaviour = dynamic_cast<Behaviour*>(&component);
  if (!behaviour || behaviour->destroyed_) return;
  // Marked first, so a second report for the same behaviour, such as from its own OnDestroy,
  // returns at the test above.
  behaviour->destroyed_ = true;
  behaviour->StopAllCoroutines();
  behaviour->CancelInvoke();
  // A behaviour that never woke gets no OnDestroy, which keeps the two calls paired.
  if (behaviour->awoken_) behaviour->OnDestroy();
}

void Scene::OnRootAdded(std::unique_ptr<GameObject> root, std::size_t index) {
  root->parent_ = nullptr;
  index = std::min(index, roots_.size());
  roots_.insert(roots_.begin() + static_cast<std::ptrdiff_t>(index), std::move(root));
}

std::unique_ptr<GameObject> Scene::OnRootRemoved(GameObject& root) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == &root; });
  if (it == roots_.end()) return nullptr;
  auto owned = std::move(*it);
  roots_.erase(it);
  return owned;
}

void Scene::Destroy(GameObject* object) {
  if (!object || object->GetScene() != this || object->pendingDestroy_) return;
  object->pendingDestroy_ = true;
  destroyQueue_.emplace_back(object);
}

void Scene::Destroy(Component* component) {
  if (!component || component->Owner().GetScene() != this) return;
  // A component has no pending flag, so it can be queued twice; the second handle reads empty
  // after the first removal and is skipped.
  destroyQueue_.emplace_back(component);
}

void Scene::TearDown(GameObject& object) {
  // Children are torn down before this object's components, last child first. The index is tested
  // again because an OnDestroy may have shortened the list.
  for (std::size_t i = object.children_.size(); i-- > 0;)
    if (i < object.children_.size()) TearDown(*object.children_[i]);
  for (auto& component : object.components_) OnComponentDetached(*component);
}

void Scene::DestroyImmediate(GameObject* object) {
  if (!object || object->GetScene() != this) return;
  Ref<GameObject> alive(object);
  TearDown(*object);
  if (!alive) return;  // an OnDestroy already removed it
  // Taking the object out of its list before deleting it means its destructors run when the tree
  // no longer contains it.
  auto owned = object->Detach();
  owned.reset();
}

void Scene::FlushDestroyed() {
  // Destroys queued by OnDestroy handlers during the flush run in the same flush.
  for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
    Object* target = destroyQueue_[i].Get();
    if (!target) continue;
    if (auto* object = dynamic_cast<GameObject*>(target)) {
      DestroyImmediate(object);
    } else if (auto* component = dynamic_cast<Component*>(target)) {
      component->Owner().RemoveComponent(*component);
    }
  }
  destroyQueue_.clear();
  // The remaining entries keep their relative order, so the update order does not change.
  std::erase_if(behaviours_, [](auto& ref) { return !ref; });
}

void Scene::RunUpdate() {
  // Behaviours added during this pass wait for the next frame.
  const std::size_t count = behaviours_.size();
  // Each Start of this pass runs before the first Update below. An object inactive now is left
  // unstarted and gets its Start in a later frame, once active.
  for (std::size_t i = 0; i < count; ++i) {
    Behaviour* b = behaviours_[i].Get();
    if (b && !b->started_ && !b->destroyed_ && b->IsActiveAndEnabled()) {
      b->started_ = true;
      b->Start();
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    Behaviour* b = behaviours_[i].Get();
    if (b && b->started_ && !b->destroyed_ && b->IsActiveAndEnabled()) b->Update();
  }
}

void Scene::RunLateUpdate() {
  // Behaviours added during RunUpdate are counted here, but started_ is still false, so they are
  // skipped.
  const std::size_t count = behaviours_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Behaviour* b = behaviours_[i].Get();
    if (b && b->started_ && !b->destroyed_ && b->IsActiveAndEnabled()) b->LateUpdate();
  }
}

GameObject* Scene::Find(std::string_view name) const {
  for (auto& root : roots_)
    if (auto* found = root->FindInDescendants(name)) return found;
  return nullptr;
}

GameObject* Scene::FindPath(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (auto& root : roots_) {
    if (root->Name() != first) continue;
    if (slash == std::string_view::npos) return root.get();
    // When the rest of the path is missing, the search goes on to the next root with the same
    // first name.
    if (auto* found = root->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

namespace {
void CollectTagged(GameObject& object, std::string_view tag, std::vector<GameObject*>& out, bool firstOnly) {
  if (!object.ActiveSelf()) return;  // hidden: nothing below it is active either
  if (object.CompareTag(tag)) {
    out.push_back(&object);
    if (firstOnly) return;
  }
  for (auto& child : object.Children()) {
    // Once a match is found in single mode, the remaining siblings are not searched.
    if (firstOnly && !out.empty()) return;
    CollectTagged(*child, tag, out, firstOnly);
  }
}
}  // namespace

GameObject* Scene::FindWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& root : roots_) {
    CollectTagged(*root, tag, out, true);
    if (!out.empty()) return out.front();
  }
  return nullptr;
}

// Matches come in root order, depth-first, and the search continues below a tagged object, so
// nested matches are included.
std::vector<GameObject*> Scene::FindAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& root : roots_) CollectTagged(*root, tag, out, false);
  return out;
}

}  // namespace engine
