#include <string>

#include "engine/core/Log.hpp"
#include "game/shell/GameController.hpp"
#include "game/shell/push/Analytics.hpp"
#include "game/shell/push/MainThreadLog.hpp"
#include "game/shell/push/PushMessaging.hpp"

namespace game {

// The completion may run on the service's worker thread. It therefore touches no screen and no
// shell field: it only enables analytics, registers the two log-only handlers and posts its line,
// all of which are safe from any thread.
void GameController::InitPushMessaging() {
  push::PushMessaging::CheckAndFixDependenciesAsync([](push::DependencyStatus status) {
    if (status != push::DependencyStatus::Available) {
      push::MainThreadLog::Post(engine::LogLevel::Error,
                                "Could not resolve all push messaging dependencies: " +
                                    std::string(push::ToString(status)));
      return;
    }
    push::Analytics::SetAnalyticsCollectionEnabled(true);
    push::PushMessaging::AddTokenReceived([](std::string_view sender, const push::TokenReceivedEventArgs& e) {
      OnTokenReceived(sender, e.token);
    });
    push::PushMessaging::AddMessageReceived([](std::string_view sender, const push::MessageReceivedEventArgs& e) {
      OnMessageReceived(sender, e.from);
    });
    push::MainThreadLog::Post(engine::LogLevel::Info, "Push messaging is ready: all dependencies are available");
  });
}

// The token is a credential: it is neither logged nor kept, and the game sends it nowhere.
void GameController::OnTokenReceived(std::string_view, std::string_view) {
  push::MainThreadLog::Post(engine::LogLevel::Info, "Received a push messaging registration token");
}

void GameController::OnMessageReceived(std::string_view, std::string_view messageFrom) {
  push::MainThreadLog::Post(engine::LogLevel::Info, "Received a new message from: " + std::string(messageFrom));
}

}  // namespace game
