#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace engine {

// A result that arrives later, on the main thread: an HTTP response, a finished download. The
// producer keeps the Pending and calls Complete; a timed routine that does `co_await pending`
// resumes in the routine phase of the first frame after completion and receives the value.
// Awaiting never resumes from inside Complete, so a producer may complete from any handler.
template <class T>
class Pending {
 public:
  Pending() : state_(std::make_shared<State>()) {}

  void Complete(T value) const {
    if (!state_->value) state_->value.emplace(std::move(value));
  }
  bool Ready() const { return state_->value.has_value(); }
  // The value once Ready; a second take gets a moved-from value.
  T Take() const { return std::move(*state_->value); }
  const T& Peek() const { return *state_->value; }

 private:
  struct State {
    std::optional<T> value;
  };
  std::shared_ptr<State> state_;
};

}  // namespace engine
