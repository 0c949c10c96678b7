#pragma once

#include <cstdint>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/routine/Clock.hpp"
#include "engine/routine/Routine.hpp"

namespace engine {

class Behaviour;
class Scheduler;

// One running timed routine. Its behaviour owns it; the scheduler only sees it through weak
// handles, so a routine that dies with its behaviour simply drops out of the next pass.
class RoutineCore {
 public:
  RoutineCore(Scheduler& scheduler, Routine::Handle handle, std::uint64_t id);
  RoutineCore(const RoutineCore&) = delete;
  RoutineCore& operator=(const RoutineCore&) = delete;
  ~RoutineCore();

  std::uint64_t Id() const { return id_; }
  bool Done() const { return !handle_ || handle_.done(); }
  bool Running() const { return running_; }
  Scheduler& GetScheduler() const { return *scheduler_; }
  Routine::promise_type& Promise() const { return handle_.promise(); }
  // Who runs it, for the log: "routine 7 of Board (PlayingController)".
  const std::string& Label() const { return label_; }
  void SetLabel(std::string label) { label_ = std::move(label); }

  // Runs the routine until its next wait. A stop requested from inside is carried out afterwards.
  void Resume();
  // Ends the routine; safe from inside the routine itself (it then ends at its next wait).
  void Stop();

 private:
  Scheduler* scheduler_;
  Routine::Handle handle_;
  std::uint64_t id_;
  bool running_ = false;
  bool stopRequested_ = false;
  std::string label_;
};

// A named timer of a behaviour: Invoke (once) or InvokeRepeating.
struct InvokeEntry {
  std::string name;
  std::function<void()> action;
  Clock::Micros due = 0;
  Clock::Micros period = 0;  // 0 runs once
  bool cancelled = false;
};

// Resumes routines and fires invokes when their time has come. The frame calls RunRoutinePhase
// after the behaviours' Update and RunEndOfFramePhase after drawing.
class Scheduler {
 public:
  explicit Scheduler(const Clock& clock) : clock_(&clock) {}

  const Clock& GetClock() const { return *clock_; }
  std::uint64_t Pass() const { return pass_; }

  std::shared_ptr<RoutineCore> Start(Routine routine);
  void Track(const std::shared_ptr<InvokeEntry>& entry) { invokes_.push_back(entry); }

  void RunRoutinePhase();
  void RunEndOfFramePhase();
  std::size_t LiveRoutineCount() const;

  // Game time at which the next frame has work here: the earliest timed wait or invoke, or now
  // when a routine waits for the next frame or its end. Routines waiting on a condition are not
  // counted (a condition has no time; the frame loop checks it whenever it runs), nor is anything
  // when nothing waits: the answer is then kNothingDue. A window may sleep until this time.
  static constexpr Clock::Micros kNothingDue = INT64_MAX;
  Clock::Micros NextDue() const;

 private:
  void RunPass(bool endOfFrame);
  void FireInvokes();

  const Clock* clock_;
  std::uint64_t pass_ = 1;
  std::uint64_t nextId_ = 1;
  std::vector<std::weak_ptr<RoutineCore>> routines_;
  std::vector<std::weak_ptr<InvokeEntry>> invokes_;
};

}  // namespace engine
