#include "server/core/Maintenance.hpp"

namespace server {

Maintenance::Maintenance(Timers& timers, Outbox& outbox, std::function<void(bool)> setMatchesOpen, const ServerLog& log)
    : timers_(timers),
      outbox_(outbox),
      setMatchesOpen_(std::move(setMatchesOpen)),
      log_(log),
      noticeTimer_(timers),
      startTimer_(timers),
      endTimer_(timers) {}

void Maintenance::Schedule(Duration startIn, Duration length, Duration notice, MaintenanceTexts texts) {
  const bool wasRunning = Running();
  noticeTimer_.Cancel();
  startTimer_.Cancel();
  endTimer_.Cancel();
  const auto now = timers_.Now();
  start_ = now + startIn;
  end_ = start_ + length;
  texts_ = std::move(texts);
  notice_ = notice;
  log_.Info("maintenance scheduled: starts in " + std::to_string(startIn.count()) + " s, lasts " +
            std::to_string(length.count()) + " s");
  if (startIn.count() <= 0) {
    if (!wasRunning) {
      Start();
    } else {
      outbox_.Broadcast("MM", ScreenRecord());
      endTimer_.Arm(std::chrono::duration_cast<Timers::Duration>(length), [this] { End(); });
    }
    if (changed_) changed_();
    return;
  }
  if (wasRunning) setMatchesOpen_(true);
  state_ = State::Announced;
  outbox_.Broadcast("MMN", NoticeRecord());
  if (notice > Duration::zero() && notice < startIn) {
    noticeTimer_.Arm(std::chrono::duration_cast<Timers::Duration>(startIn - notice),
                     [this] { outbox_.Broadcast("MMN", NoticeRecord()); });
  }
  startTimer_.Arm(std::chrono::duration_cast<Timers::Duration>(startIn), [this] { Start(); });
  if (changed_) changed_();
}

void Maintenance::Cancel() {
  noticeTimer_.Cancel();
  startTimer_.Cancel();
  endTimer_.Cancel();
  const bool wasRunning = Running();
  if (state_ != State::None) log_.Info("maintenance cancelled");
  state_ = State::None;
  if (wasRunning) setMatchesOpen_(true);
  if (changed_) changed_();
}

void Maintenance::Start() {
  state_ = State::Running;
  log_.Info("maintenance started");
  setMatchesOpen_(false);
  outbox_.Broadcast("MM", ScreenRecord());
  endTimer_.Arm(std::chrono::duration_cast<Timers::Duration>(end_ - timers_.Now()), [this] { End(); });
  if (changed_) changed_();
}

void Maintenance::End() {
  state_ = State::None;
  log_.Info("maintenance ended");
  setMatchesOpen_(true);
  if (changed_) changed_();
}

std::int64_t Maintenance::SecondsUntil(Timers::Clock::time_point when) const {
  const auto left = std::chrono::ceil<std::chrono::seconds>(when - timers_.Now()).count();
  return left > 0 ? left : 0;
}

nlohmann::ordered_json Maintenance::NoticeRecord() const {
  return {{"start_after", SecondsUntil(start_)}, {"remove_after", SecondsUntil(end_)}, {"text", texts_.notice}};
}

nlohmann::ordered_json Maintenance::ScreenRecord() const {
  return {{"remove_after", SecondsUntil(end_)}, {"text", texts_.screen}};
}

nlohmann::ordered_json Maintenance::Describe() const {
  const char* state = state_ == State::Running ? "running" : state_ == State::Announced ? "announced" : "none";
  nlohmann::ordered_json out{{"state", state}};
  if (state_ != State::None) {
    out["startsIn"] = SecondsUntil(start_);
    out["endsIn"] = SecondsUntil(end_);
    out["notice"] = notice_.count();
    out["noticeText"] = texts_.notice;
    out["screenText"] = texts_.screen;
  }
  return out;
}

}  // namespace server
