/*
 * Checks the start-up of push messaging: the service's answer arrives on a worker thread, and
 * depending on it analytics and the two handlers are switched on or an error is logged. The helper
 * sets the answer, launches, waits for the worker and then steps one frame, in that order, before
 * a test reads the log. Handler counts, the analytics switch and the check count are static, so
 * they are not part of the world object.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "game/shell/push/Analytics.hpp"
#include "game/shell/push/PushMessaging.hpp"
#include "support/game/GameWorld.hpp"

namespace {

using gametest::GameWorld;
using game::push::Analytics;
using game::push::DependencyStatus;
using game::push::PushMessaging;

// True if at least one line contains the text; false for an empty log.
bool Contains(const std::vector<std::string>& lines, std::string_view part) {
  for (const auto& line : lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// Starts the game with the push service answering `status`, waits for its worker, then runs the
// frame that carries the completion's log line to the log.
void LaunchWithPushStatus(GameWorld& world, DependencyStatus status) {
  // Set through the hook so that the answer is in place before the launch starts the check.
  world.beforeLaunch = [status] { PushMessaging::SetSimulatedStatus(status); };
  world.Launch();
  // Without this wait the next frame could run before the worker has finished, and its log line
  // would be missing.
  PushMessaging::WaitForPendingChecks();
  world.Step();
}

TEST(PushMessagingTest, ReadyServiceEnablesAnalyticsAndRegistersBothHandlersOnTheWorkerThread) {
  GameWorld world;
  LaunchWithPushStatus(world, DependencyStatus::Available);
  EXPECT_EQ(PushMessaging::CompletedChecks(), 1u);
  // A different thread id shows that the completion did not run on the test's own thread.
  EXPECT_NE(PushMessaging::LastCompletionThread(), std::this_thread::get_id());
  EXPECT_TRUE(Analytics::IsCollectionEnabled());
  EXPECT_EQ(PushMessaging::TokenHandlerCount(), 1u);
  EXPECT_EQ(PushMessaging::MessageHandlerCount(), 1u);
  EXPECT_TRUE(Contains(world.LinesAt(engine::LogLevel::Info), "Push messaging is ready"));
  EXPECT_TRUE(world.LinesAt(engine::LogLevel::Error).empty());
}

TEST(PushMessagingTest, MissingDependenciesLogTheStatusAndRegisterNothing) {
  GameWorld world;
  LaunchWithPushStatus(world, DependencyStatus::UnavailableUpdateRequired);
  EXPECT_FALSE(Analytics::IsCollectionEnabled());
  EXPECT_EQ(PushMessaging::TokenHandlerCount(), 0u);
  EXPECT_EQ(PushMessaging::MessageHandlerCount(), 0u);
  const auto errors = world.LinesAt(engine::LogLevel::Error);
  // Exactly one error is expected, and the assertion also protects the access to the first entry
  // below.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("UnavailableUpdateRequired"), std::string::npos);
  // The game runs normally all the same.
  world.Advance(3.2);
  EXPECT_TRUE(world.Shown("LoginCanvas/LoginPanel"));
}

TEST(PushMessagingTest, TokenIsNeverLoggedAndMessagesLogTheirSender) {
  GameWorld world;
  LaunchWithPushStatus(world, DependencyStatus::Available);
  const std::string token = "dGhpcy1pcy1hLXNlY3JldC10b2tlbg";
  PushMessaging::DeliverToken(token);
  PushMessaging::DeliverMessage("/topics/news", "{\"gift\":1}");
  world.Step();
  const auto info = world.LinesAt(engine::LogLevel::Info);
  EXPECT_TRUE(Contains(info, "registration token"));
  EXPECT_TRUE(Contains(info, "Received a new message from: /topics/news"));
  // Goes through the lines of all levels, not just the Info lines checked above, so a token
  // written as a warning or error would be caught as well.
  for (const auto& line : world.lines) EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
}

}  // namespace
