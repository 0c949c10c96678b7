/*
 * Keeps one process-wide state, behind one mutex, for simulated dependency checks and for the
 * token and message handlers. A check takes the status set at the moment it starts, runs its
 * completion on a worker thread (or on the caller's in a browser build without threads) and then
 * records that it finished. Deliveries call the registered handlers on the delivering thread.
 * Handlers and completions run with the mutex released, so they can call back into operations that
 * lock it.
 */
#include "game/shell/push/PushMessaging.hpp"

#include <mutex>
#include <utility>
#include <vector>

#include "engine/core/ProcessState.hpp"

namespace game::push {
namespace {

// Everything the stand-in keeps, behind one lock. The workers are joined before the state goes
// (a reset or the end of the process), so no completion outlives what it touches.
struct State {
  std::mutex mutex;
  DependencyStatus status = DependencyStatus::Available;
  std::vector<std::thread> workers;
  std::vector<PushMessaging::TokenHandler> tokenHandlers;
  std::vector<PushMessaging::MessageHandler> messageHandlers;
  std::size_t completed = 0;
  std::thread::id lastCompletionThread;

  ~State() { JoinAll(); }

  void JoinAll() {
    std::vector<std::thread> running;
    {
      // The threads are moved out under the lock but joined after it is released: each worker
      // needs this mutex to record its completion, so joining while holding it would deadlock.
      std::lock_guard guard(mutex);
      running.swap(workers);
    }
    for (std::thread& worker : running)
      if (worker.joinable()) worker.join();
  }
};

State& Shared() {
  static State state;
  return state;
}

// The reset joins the workers before clearing anything; otherwise a late completion could raise
// the count again after it was set to zero.
const bool kRegistered = engine::ProcessState::Register("push::PushMessaging", [] {
  State& state = Shared();
  state.JoinAll();
  std::lock_guard guard(state.mutex);
  state.status = DependencyStatus::Available;
  state.tokenHandlers.clear();
  state.messageHandlers.clear();
  state.completed = 0;
  state.lastCompletionThread = {};
});

}  // namespace

std::string_view ToString(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast.
  return "Unknown";
}

void PushMessaging::CheckAndFixDependenciesAsync(CheckCompletion onComplete) {
  State& state = Shared();
  // The count goes up only after the handler returns, so a check that is counted has finished its
  // handler. An empty handler is skipped, but its check still counts.
  auto complete = [&state](DependencyStatus status, const CheckCompletion& handler) {
    if (handler) handler(status);
    std::lock_guard done(state.mutex);
    ++state.completed;
    state.lastCompletionThread = std::this_thread::get_id();
  };
  // A unique_lock, since the threadless branch must unlock before completing: the completion locks
  // this same non-recursive mutex.
  std::unique_lock guard(state.mutex);
  const DependencyStatus status = state.status;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // The browser build has no threads: the completion runs at once, on the calling thread.
  guard.unlock();
  complete(status, onComplete);
#else
  // The worker owns copies of the status and handler, so a later SetSimulatedStatus does not
  // change a running check. Finished threads stay in the list until the next JoinAll.
  state.workers.emplace_back([complete, status, onComplete = std::move(onComplete)] { complete(status, onComplete); });
#endif
}

void PushMessaging::AddTokenReceived(TokenHandler handler) {
  std::lock_guard guard(Shared().mutex);
  Shared().tokenHandlers.push_back(std::move(handler));
}

void PushMessaging::AddMessageReceived(MessageHandler handler) {
  std::lock_guard guard(Shared().mutex);
  Shared().messageHandlers.push_back(std::move(handler));
}

void PushMessaging::SetSimulatedStatus(DependencyStatus status) {
  std::lock_guard guard(Shared().mutex);
  Shared().status = status;
}

void PushMessaging::WaitForPendingChecks() { Shared().JoinAll(); }

std::size_t PushMessaging::TokenHandlerCount() {
  std::lock_guard guard(Shared().mutex);
  return Shared().tokenHandlers.size();
}

std::size_t PushMessaging::MessageHandlerCount() {
  std::lock_guard guard(Shared().mutex);
  return Shared().messageHandlers.size();
}

std::size_t PushMessaging::CompletedChecks() {
  std::lock_guard guard(Shared().mutex);
  return Shared().completed;
}

std::thread::id PushMessaging::LastCompletionThread() {
  std::lock_guard guard(Shared().mutex);
  return Shared().lastCompletionThread;
}

void PushMessaging::DeliverToken(std::string token) {
  std::vector<TokenHandler> handlers;
  {
    std::lock_guard guard(Shared().mutex);
    // Calling from a copy lets a handler register another without deadlock or disturbing the loop;
    // the new one first hears the next delivery.
    handlers = Shared().tokenHandlers;
  }
  const TokenReceivedEventArgs args{std::move(token)};
  for (const auto& handler : handlers) handler(kSenderName, args);
}

void PushMessaging::DeliverMessage(std::string from, std::string data) {
  std::vector<MessageHandler> handlers;
  {
    std::lock_guard guard(Shared().mutex);
    handlers = Shared().messageHandlers;
  }
  const MessageReceivedEventArgs args{std::move(from), std::move(data)};
  for (const auto& handler : handlers) handler(kSenderName, args);
}

}  // namespace game::push
