#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace game::push {

// What the dependency check of the push-messaging service found on the device.
enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdateRequired,
  UnavailableUpdating,
  UnavailableOther,
};
std::string_view ToString(DependencyStatus status);

struct TokenReceivedEventArgs {
  std::string token;  // a credential: never logged
};
struct MessageReceivedEventArgs {
  std::string from;  // the sender of the message
  std::string data;
};

// Stand-in for the push-messaging service of the phone platforms, which no desktop has. It offers
// the operations the game uses: the asynchronous dependency check, which completes on a worker
// thread as the real service's does, and the token-received and message-received events. Nothing
// arrives by itself: tests and tools drive it (SetSimulatedStatus, DeliverToken, DeliverMessage).
// Every operation may be called from any thread; handlers run on the thread that delivers.
class PushMessaging {
 public:
  using CheckCompletion = std::function<void(DependencyStatus)>;
  using TokenHandler = std::function<void(std::string_view sender, const TokenReceivedEventArgs&)>;
  using MessageHandler = std::function<void(std::string_view sender, const MessageReceivedEventArgs&)>;

  static constexpr std::string_view kSenderName = "PushMessaging";

  // Starts the check; onComplete runs on a worker thread with the simulated status.
  static void CheckAndFixDependenciesAsync(CheckCompletion onComplete);
  static void AddTokenReceived(TokenHandler handler);
  static void AddMessageReceived(MessageHandler handler);

  // ---- driving the stand-in ----
  static void SetSimulatedStatus(DependencyStatus status);  // Available unless told otherwise
  // Waits until every check started so far has completed.
  static void WaitForPendingChecks();
  static std::size_t TokenHandlerCount();
  static std::size_t MessageHandlerCount();
  static std::size_t CompletedChecks();
  // The thread the last completion ran on (a default id before any).
  static std::thread::id LastCompletionThread();
  // Delivers an event to the registered handlers, on the calling thread.
  static void DeliverToken(std::string token);
  static void DeliverMessage(std::string from, std::string data = {});
};

}  // namespace game::push
