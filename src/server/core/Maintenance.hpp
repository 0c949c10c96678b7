#pragma once

#include <chrono>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "server/core/ServerLog.hpp"
#include "server/core/Services.hpp"
#include "server/match/Timers.hpp"

namespace server {

// The messages a maintenance window shows, each followed on the client by a countdown.
struct MaintenanceTexts {
  std::string notice;  // before the time left to the start ("MMN")
  std::string screen;  // before the time left to the end ("MM")
};
inline constexpr const char* kDefaultNoticeText = "Maintenance starts in";
inline constexpr const char* kDefaultScreenText = "Maintenance ends in";

// One maintenance window scheduled from the admin port. "MMN" goes to every socket when it is
// scheduled and again at its notice time, "MM" when it starts; from the start to the end no
// match starts (running matches finish), and "CONFIG" reports it. A new schedule replaces the
// old one. Game thread only.
class Maintenance {
 public:
  using Duration = std::chrono::seconds;

  Maintenance(Timers& timers, Outbox& outbox, std::function<void(bool open)> setMatchesOpen, const ServerLog& log);

  // Starts in `startIn`, lasts `length`; the second notice goes out `notice` before the start.
  void Schedule(Duration startIn, Duration length, Duration notice, MaintenanceTexts texts);
  // One text for the notice and the screen alike.
  void Schedule(Duration startIn, Duration length, Duration notice, const std::string& text) {
    Schedule(startIn, length, notice, MaintenanceTexts{text, text});
  }
  void Cancel();
  // Called after every change of the window: scheduled, cancelled, started, ended.
  void OnChanged(std::function<void()> changed) { changed_ = std::move(changed); }

  bool Announced() const { return state_ == State::Announced; }
  bool Running() const { return state_ == State::Running; }
  // "MMN" {"start_after", "remove_after", "text"}: seconds to the start and to the end.
  nlohmann::ordered_json NoticeRecord() const;
  // "MM" {"remove_after", "text"}: seconds to the end.
  nlohmann::ordered_json ScreenRecord() const;
  nlohmann::ordered_json Describe() const;
  // The window in wall-clock time, to keep on disk or hand to another node: {"startsAt",
  // "endsAt" (Unix seconds), "notice", "noticeText", "screenText"}, or {} when there is none.
  nlohmann::ordered_json Record(std::chrono::system_clock::time_point now) const;
  // Runs the window of such a record as of `now` (what is left of it), or cancels this one when
  // the record holds none or one that is over. A record with one "text" gives it to both.
  void Apply(const nlohmann::ordered_json& record, std::chrono::system_clock::time_point now);

 private:
  enum class State { None, Announced, Running };
  std::int64_t SecondsUntil(Timers::Clock::time_point when) const;
  void Start();
  void End();

  Timers& timers_;
  Outbox& outbox_;
  std::function<void(bool)> setMatchesOpen_;
  const ServerLog& log_;
  State state_ = State::None;
  Timers::Clock::time_point start_{};
  Timers::Clock::time_point end_{};
  MaintenanceTexts texts_;
  Duration notice_{0};
  std::function<void()> changed_;
  TimerSlot noticeTimer_;
  TimerSlot startTimer_;
  TimerSlot endTimer_;
};

}  // namespace server
