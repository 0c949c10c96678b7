// The connectivity watch: a reachability check every 5 seconds while connected; any answer but
// exactly "true" counts as a lost connection.
#include <gtest/gtest.h>

#include <string>

#include "sio/client/Manager.hpp"
#include "support/game/NetWorld.hpp"

namespace {

using gametest::NetWorld;

TEST(WatchTest, AnExpectedAnswerKeepsTheWatchAskingEveryFiveSeconds) {
  NetWorld world;
  world.Start();
  world.Connect();
  // Requests made while starting and connecting are subtracted, so only the watch's own checks are
  // counted.
  const int before = world.server.HttpGets();
  world.Net().StartCheckInternetConnection();
  // Eleven seconds take in the checks at 0, 5 and 10; the next would be due at 15.
  world.Advance(11.0);
  EXPECT_EQ(world.server.HttpGets() - before, 3) << "at 0, 5 and 10 seconds";
  EXPECT_TRUE(world.Net().IsWatching());
  EXPECT_TRUE(world.Net().IsUsable());
  EXPECT_TRUE(game::NetworkManager::isInternetAvailable);
  EXPECT_FALSE(world.Shown(NetWorld::kLostPanel));
}

TEST(WatchTest, AnyOtherAnswerLosesTheConnection) {
  struct Case {
    const char* name;
    unsigned status;
    const char* body;
    bool refuse;
  };
  // Nothing is trimmed or case-folded, so "True" and "true " both fail. The HTTP 500 case sends
  // the right body, so only its status can fail it; the refused case never sets its answer.
  for (const Case& c : {Case{"True", 200, "True", false}, Case{"true and a space", 200, "true ", false},
                        Case{"HTTP 500", 500, "true", false}, Case{"refused", 200, "true", true}}) {
    SCOPED_TRACE(c.name);
    NetWorld world;
    world.Start();
    world.Connect();
    // Shown by hand, so that finding it hidden later proves the loss closed it.
    game::GameController::Show(world.Shell().multiplayerPlayingScreen);
    world.Net().StartCheckInternetConnection();
    if (c.refuse) world.server.Refuse();
    else world.server.SetHttpAnswer(c.status, c.body);
    // Whether the changed answer is met by the first check or by the one at 5 seconds, 7 seconds
    // are enough.
    ASSERT_TRUE(world.WaitFor([&] { return world.Shown(NetWorld::kLostPanel); }, 7.0));
    EXPECT_FALSE(world.Net().IsWatching()) << "the watch ends";
    EXPECT_FALSE(game::NetworkManager::isInternetAvailable);
    EXPECT_EQ(world.Net().SocketManager()->State(), sio::ConnectionState::Closed);
    EXPECT_FALSE(game::GameController::IsShown(world.Shell().multiplayerPlayingScreen));
    EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
  }
}

// A second start replaces the running watch: still one check per period.
TEST(WatchTest, AtMostOneWatchRuns) {
  NetWorld world;
  world.Start();
  world.Connect();
  const int before = world.server.HttpGets();
  world.Net().StartCheckInternetConnection();
  world.Step();
  world.Net().StartCheckInternetConnection();
  world.Advance(11.0);
  // One check may have gone out from the first watch, and the second makes three, at 0, 5 and 10:
  // four at most. Two watches side by side would make about six.
  EXPECT_LE(world.server.HttpGets() - before, 4) << "two watches would ask about twice as often";
  EXPECT_GE(world.server.HttpGets() - before, 3);
  EXPECT_TRUE(world.Net().IsWatching());
}

TEST(WatchTest, AStoppedWatchAsksNoMoreAndMissesAnOutage) {
  NetWorld world;
  world.Start();
  world.Connect();
  world.Net().StartCheckInternetConnection();
  // Lets the check at the start go out before the stop, so the count read below is settled.
  world.Advance(1.0);
  world.Net().StopCheckInternetConnection();
  const int asked = world.server.HttpGets();
  world.server.SetHttpAnswer(500, "");
  // Long enough for the checks at 5 and 10 seconds, had the watch still been running, to meet the
  // 500.
  world.Advance(11.0);
  EXPECT_EQ(world.server.HttpGets(), asked);
  EXPECT_FALSE(world.Shown(NetWorld::kLostPanel));
  EXPECT_TRUE(world.Net().IsUsable());
}

// While the lost panel shows, an expected answer offers "ReConnect" and leaves the panel up.
TEST(WatchTest, AnExpectedAnswerWhileTheLostPanelShowsOffersReConnect) {
  NetWorld world;
  world.Start();
  world.Connect();
  world.Find(NetWorld::kLostPanel)->SetActive(true);
  world.Net().StartCheckInternetConnection();
  // The limit is below the 5 second period, so the offer has to come from the first check.
  ASSERT_TRUE(world.WaitFor([&] { return world.Shown(NetWorld::kReConnect); }, 2.0));
  EXPECT_TRUE(world.Shown(NetWorld::kLostPanel));
}

}  // namespace
