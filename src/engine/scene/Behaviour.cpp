/*
 * Ties timed routines and named timers to the life of one component. It holds the owning pointers
 * while the scene's scheduler keeps weak ones, so letting go of an entry here makes it drop out
 * there. Starting either kind needs an owner in a scene and a behaviour not marked destroyed;
 * otherwise the request is logged and dropped. Finished routines and cancelled timers can stay
 * listed until the next start prunes them, so the queries test the state of entries, not the list
 * length.
 */
#include "engine/scene/Behaviour.hpp"

#include <algorithm>

#include "engine/core/Log.hpp"
#include "engine/routine/Scheduler.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Scene.hpp"

namespace engine {

bool RoutineRef::Running() const {
  auto core = core_.lock();
  return core && !core->Done();
}

Behaviour::~Behaviour() {
  // The scheduler holds its own reference while a timer's action runs. Without the flag, a late
  // repeating timer whose action destroys this behaviour would go on catching up.
  for (auto& entry : invokes_) entry->cancelled = true;
  routines_.clear();
}

bool Behaviour::IsActiveAndEnabled() const {
  return enabled && Owner().GetScene() && Owner().ActiveInHierarchy();
}

RoutineRef Behaviour::StartCoroutine(Routine routine) {
  Scene* scene = Owner().GetScene();
  if (!scene || destroyed_) {
    Log::Debug("routine not started: its behaviour is not in a live scene");
    return {};
  }
  auto core = scene->GetScheduler().Start(std::move(routine));
  if (!core) return {};
  core->SetLabel("routine " + std::to_string(core->Id()) + " of " + Owner().Name() + " (" + std::string(TypeName()) + ")");
  Prune();
  routines_.push_back(core);
  // The routine may throw or call StopAllCoroutines before its first wait, so it is labelled and
  // listed by now. It may also destroy this behaviour, so no member is touched after this call.
  core->Resume();
  return RoutineRef(core);
}

void Behaviour::StopCoroutine(const RoutineRef& routine) {
  auto core = routine.Lock();
  if (!core) return;
  auto it = std::find(routines_.begin(), routines_.end(), core);
  if (it == routines_.end()) return;  // someone else's routine
  core->Stop();
  // A routine that stops itself is just marked here; it stays listed until a later Prune finds it
  // done.
  if (!core->Running()) routines_.erase(it);
}

void Behaviour::StopAllCoroutines() {
  for (auto& core : routines_) core->Stop();
  std::erase_if(routines_, [](auto& core) { return !core->Running(); });
}

std::size_t Behaviour::RunningCoroutineCount() const {
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& c) { return !c->Done(); }));
}

void Behaviour::Prune() {
  std::erase_if(routines_, [](auto& core) { return core->Done() && !core->Running(); });
  std::erase_if(invokes_, [](auto& entry) { return entry->cancelled; });
}

void Behaviour::AddTimer(std::string name, std::function<void()> action, double first, double period) {
  Scene* scene = Owner().GetScene();
  if (!scene || destroyed_) {
    Log::Debug("invoke \"" + name + "\" not scheduled: its behaviour is not in a live scene");
    return;
  }
  Prune();
  auto entry = std::make_shared<InvokeEntry>();
  entry->name = std::move(name);
  entry->action = std::move(action);
  const Clock& clock = scene->GetScheduler().GetClock();
  // A negative delay counts as 0. At 2 s, a first delay of 0.5 and a period of 0.2 give due times
  // of 2,500,000 and then 2,700,000 microseconds.
  entry->due = clock.Now() + Clock::FromSeconds(std::max(first, 0.0));
  entry->period = period > 0 ? Clock::FromSeconds(period) : 0;
  scene->GetScheduler().Track(entry);
  invokes_.push_back(std::move(entry));
}

void Behaviour::Invoke(std::string name, std::function<void()> action, double delaySeconds) {
  AddTimer(std::move(name), std::move(action), delaySeconds, 0);
}

void Behaviour::InvokeRepeating(std::string name, std::function<void()> action, double firstSeconds,
                                double periodSeconds) {
  if (periodSeconds <= 0) {
    Log::Debug("invoke \"" + name + "\" not scheduled: a repeating period must be positive");
    return;
  }
  AddTimer(std::move(name), std::move(action), firstSeconds, periodSeconds);
}

void Behaviour::CancelInvoke(std::string_view name) {
  // Several timers can share a name, and each match is cancelled. Setting the flag also works from
  // inside the timer's own action, where the scheduler checks it before the next catch-up call.
  for (auto& entry : invokes_)
    if (entry->name == name) entry->cancelled = true;
}

void Behaviour::CancelInvoke() {
  for (auto& entry : invokes_) entry->cancelled = true;
}

bool Behaviour::IsInvoking(std::string_view name) const {
  // A one-shot timer is flagged before its action runs, so it no longer counts when asked from
  // inside that action; a repeating one still does.
  return std::any_of(invokes_.begin(), invokes_.end(),
                     [&](auto& entry) { return !entry->cancelled && entry->name == name; });
}

bool Behaviour::IsInvoking() const {
  return std::any_of(invokes_.begin(), invokes_.end(), [](auto& entry) { return !entry->cancelled; });
}

}  // namespace engine
