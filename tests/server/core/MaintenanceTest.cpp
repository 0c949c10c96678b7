/*
 * Drives a maintenance window through its life on simulated time and checks its two outputs: the
 * events recorded by the outbox and the open or closed calls made to a callback. Scheduling and
 * cancelling act at once, while the later notice, the start and the end come only when a test
 * advances the timers. Both records accumulate over a test, so the expected counts and lists
 * include the earlier steps.
 */
#include "server/core/Maintenance.hpp"

#include <gtest/gtest.h>

#include "RecordingOutbox.hpp"
#include "server/match/SimulatedTimers.hpp"

namespace server {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

struct MaintenanceTest : ::testing::Test {
  SimulatedTimers timers;
  test::RecordingOutbox outbox;
  ServerLog log{[](LogLevel, std::string_view) {}};
  std::vector<bool> opens;
  // Declared last so that the timers, outbox, log and `opens` exist before it and outlive it. The
  // callback gets false on locking and true on reopening.
  Maintenance maintenance{timers, outbox, [this](bool open) { opens.push_back(open); }, log};
};

TEST_F(MaintenanceTest, NoticeAtScheduleAndNoticeTimeThenScreenAtStart) {
  maintenance.Schedule(600s, 300s, 60s, "Back soon");
  ASSERT_EQ(outbox.sent.size(), 1u);
  EXPECT_EQ(outbox.sent[0].to, "*");
  EXPECT_EQ(outbox.sent[0].event, "MMN");
  // Both delays count from now: removal is at 600 + 300 = 900 s.
  EXPECT_EQ(outbox.sent[0].data, (Json{{"start_after", 600}, {"remove_after", 900}, {"text", "Back soon"}}));
  EXPECT_TRUE(maintenance.Announced());

  // The second notice is due at 600 - 60 = 540 s, so one second earlier nothing new is out.
  timers.Advance(539s);
  EXPECT_EQ(outbox.sent.size(), 1u);
  timers.Advance(1s);
  ASSERT_EQ(outbox.sent.size(), 2u);
  EXPECT_EQ(outbox.sent[1].event, "MMN");
  EXPECT_EQ(outbox.sent[1].data["start_after"], 60);

  EXPECT_TRUE(opens.empty());
  timers.Advance(60s);
  ASSERT_EQ(outbox.sent.size(), 3u);
  EXPECT_EQ(outbox.sent[2].event, "MM");
  EXPECT_EQ(outbox.sent[2].data, (Json{{"remove_after", 300}, {"text", "Back soon"}}));
  EXPECT_TRUE(maintenance.Running());
  EXPECT_EQ(opens, std::vector<bool>{false});

  timers.Advance(300s);
  EXPECT_FALSE(maintenance.Running());
  EXPECT_FALSE(maintenance.Announced());
  EXPECT_EQ(opens, (std::vector<bool>{false, true}));
  // The end is told to the callback alone; no event goes out for it.
  EXPECT_EQ(outbox.sent.size(), 3u);
}

TEST_F(MaintenanceTest, TheNoticeAndTheScreenCarryTheirOwnTexts) {
  maintenance.Schedule(60s, 30s, 0s, MaintenanceTexts{"Closing in", "Open again in"});
  timers.Advance(60s);
  ASSERT_EQ(outbox.sent.size(), 2u);
  EXPECT_EQ(outbox.sent[0].data["text"], "Closing in");
  EXPECT_EQ(outbox.sent[1].event, "MM");
  EXPECT_EQ(outbox.sent[1].data["text"], "Open again in");
}

TEST_F(MaintenanceTest, StartingNowLocksAtOnce) {
  maintenance.Schedule(0s, 120s, 0s, "Now");
  ASSERT_EQ(outbox.sent.size(), 1u);
  EXPECT_EQ(outbox.sent[0].event, "MM");
  EXPECT_TRUE(maintenance.Running());
  EXPECT_EQ(opens, std::vector<bool>{false});
}

TEST_F(MaintenanceTest, CancelReopensAndSilencesTheTimers) {
  maintenance.Schedule(100s, 100s, 50s, "x");
  maintenance.Cancel();
  timers.Advance(1000s);
  // Only the notice sent by Schedule() itself: those due at 50 s and 100 s never fire, and a
  // window that never locked has nothing to reopen.
  EXPECT_EQ(outbox.sent.size(), 1u);
  EXPECT_TRUE(opens.empty());

  maintenance.Schedule(0s, 100s, 0s, "y");
  maintenance.Cancel();
  EXPECT_EQ(opens, (std::vector<bool>{false, true}));
  EXPECT_FALSE(maintenance.Running());
}

TEST_F(MaintenanceTest, ANewScheduleReplacesARunningWindow) {
  maintenance.Schedule(0s, 100s, 0s, "first");
  maintenance.Schedule(50s, 10s, 0s, "second");
  // The lock lifts until the new window starts.
  EXPECT_EQ(opens, (std::vector<bool>{false, true}));
  EXPECT_TRUE(maintenance.Announced());
  timers.Advance(50s);
  EXPECT_TRUE(maintenance.Running());
  timers.Advance(10s);
  EXPECT_FALSE(maintenance.Running());
  EXPECT_EQ(opens, (std::vector<bool>{false, true, false, true}));
}

}  // namespace
}  // namespace server
