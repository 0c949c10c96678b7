#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routine/Routine.hpp"
#include "engine/scene/Component.hpp"

namespace engine {

class RoutineCore;
struct InvokeEntry;

// A handle to a started routine; empty once the routine has ended or its behaviour is gone.
class RoutineRef {
 public:
  RoutineRef() = default;
  explicit RoutineRef(std::weak_ptr<RoutineCore> core) : core_(std::move(core)) {}
  bool Running() const;
  std::shared_ptr<RoutineCore> Lock() const { return core_.lock(); }

 private:
  std::weak_ptr<RoutineCore> core_;
};

// A component with a lifecycle. Order, for objects in a scene:
//   Awake        once, when the object is created in the scene (after its whole tree exists);
//   Start        once, before the first Update, in the first frame it is active and enabled;
//   Update       every frame while active in hierarchy and enabled, in creation order;
//   LateUpdate   every frame after the routine phase (layout fitting, camera zoom);
//   OnDestroy    when it is destroyed, children before parents.
// Timed routines and invokes belong to the behaviour: they stop when it is destroyed, not when its
// object is hidden.
class Behaviour : public Component {
 public:
  Behaviour() = default;
  Behaviour(const Behaviour& other) : Component(other), enabled(other.enabled) {}
  ~Behaviour() override;

  bool enabled = true;
  bool IsActiveAndEnabled() const;
  bool HasStarted() const { return started_; }

  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDestroy() {}

  // Runs the routine at once up to its first wait; it then resumes from the scheduler.
  RoutineRef StartCoroutine(Routine routine);
  void StopCoroutine(const RoutineRef& routine);
  void StopAllCoroutines();
  std::size_t RunningCoroutineCount() const;

  // Named timers: a later call with the same name adds another timer, as the platform does.
  void Invoke(std::string name, std::function<void()> action, double delaySeconds);
  void InvokeRepeating(std::string name, std::function<void()> action, double firstSeconds, double periodSeconds);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;
  bool IsInvoking() const;

 private:
  friend class Scene;
  void AddTimer(std::string name, std::function<void()> action, double first, double period);
  void Prune();

  bool started_ = false;
  bool awoken_ = false;
  bool destroyed_ = false;
  std::vector<std::shared_ptr<RoutineCore>> routines_;
  std::vector<std::shared_ptr<InvokeEntry>> invokes_;
};

// A behaviour type with Clone and its scene-file name; see ComponentOf.
template <class Derived>
using BehaviourOf = ComponentOf<Derived, Behaviour>;

}  // namespace engine
