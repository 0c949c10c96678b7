/*
 * Drives one maintenance window through announced, running and none, using three timers for the
 * second notice, the start and the end. Schedule either announces the window or starts it at once,
 * Start closes matches and arms the end, and End or Cancel opens them again. Times are held on the
 * timers' clock; Record and Apply convert them to and from wall-clock seconds, so a window can be
 * carried over.
 */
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
  // Read before anything changes, because the old window's state decides below whether matches are
  // already closed. The old timers are cancelled so that none of them fires into the new window.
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
      // Matches are already closed, so the running window only gets a new end: clients receive a
      // fresh countdown and the end timer is armed anew.
      outbox_.Broadcast("MM", ScreenRecord());
      endTimer_.Arm(std::chrono::duration_cast<Timers::Duration>(length), [this] { End(); });
    }
    if (changed_) changed_();
    return;
  }
  // The window that was running gives way to a later one, so matches open again until the new
  // start.
  if (wasRunning) setMatchesOpen_(true);
  state_ = State::Announced;
  outbox_.Broadcast("MMN", NoticeRecord());
  // A second notice needs a moment strictly between now and the start. With a start in 600 s and a
  // notice of 120 s it goes out after 480 s; with a notice of 600 s or more the broadcast above is
  // the only one.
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
  // Only a running window has closed matches, so an announced one leaves them as they are.
  if (wasRunning) setMatchesOpen_(true);
  if (changed_) changed_();
}

void Maintenance::Start() {
  state_ = State::Running;
  log_.Info("maintenance started");
  setMatchesOpen_(false);
  outbox_.Broadcast("MM", ScreenRecord());
  // Measured from the stored end and not from the length, so a start that fires late doesn't push
  // the end back.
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
  // Rounds up, so 0.2 s left still shows as 1; a moment already past gives 0.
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

namespace {

std::int64_t UnixSeconds(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

}  // namespace

nlohmann::ordered_json Maintenance::Record(std::chrono::system_clock::time_point now) const {
  if (state_ == State::None) return nlohmann::ordered_json::object();
  const std::int64_t at = UnixSeconds(now);
  // In a running window the start is past and counts as 0 s away, so "startsAt" becomes `now`. At
  // 1000 with 300 s left, the record holds 1000 and 1300.
  return {{"startsAt", at + SecondsUntil(start_)},
          {"endsAt", at + SecondsUntil(end_)},
          {"notice", notice_.count()},
          {"noticeText", texts_.notice},
          {"screenText", texts_.screen}};
}

void Maintenance::Apply(const nlohmann::ordered_json& record, std::chrono::system_clock::time_point now) {
  // A missing key or a value that is no integer reads as 0. On a record that is no object, find()
  // returns end(), so these lookups are harmless before the is_object() check.
  const auto number = [&record](const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_number_integer() ? it->get<std::int64_t>() : std::int64_t{0};
  };
  const auto text = [&record](const char* key, const std::string& fallback) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : fallback;
  };
  const std::int64_t at = UnixSeconds(now);
  const std::int64_t startsAt = number("startsAt");
  const std::int64_t endsAt = number("endsAt");
  if (!record.is_object() || endsAt <= at || endsAt <= startsAt) {
    // Cancel calls the change callback even when idle, so it is skipped when there is no window to
    // cancel.
    if (state_ != State::None) Cancel();
    return;
  }
  // Only what is left of the window is scheduled. For a record from 1000 to 1300 applied at 1100,
  // the start is in 0 s and the length is 200 s; applied at 900, they are 100 s and 300 s.
  const std::int64_t startIn = std::max<std::int64_t>(0, startsAt - at);
  const std::int64_t length = endsAt - std::max(at, startsAt);
  const std::string both = text("text", "");
  // Each text is taken from its own key first, then from the shared "text", then from the default.
  MaintenanceTexts texts{text("noticeText", both.empty() ? kDefaultNoticeText : both),
                         text("screenText", both.empty() ? kDefaultScreenText : both)};
  Schedule(Duration(startIn), Duration(length), Duration(std::max<std::int64_t>(0, number("notice"))),
           std::move(texts));
}

}  // namespace server
