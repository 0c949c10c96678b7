// The connect path: the one-shot reachability check with its retries, the connect routine, the
// two no-internet panels and their buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/net/ResHandlers.hpp"
#include "game/profile/PlayerData.hpp"
#include "sio/client/Manager.hpp"
#include "support/game/NetWorld.hpp"

namespace {

using gametest::NetWorld;
using sos::test::ScriptedServer;

// A server that takes every check and never answers: three 5-second time-outs, then the panel.
TEST(ConnectionTest, ThreeTimedOutChecksShowTheSignInPanelAfterFifteenSeconds) {
  NetWorld world;
  world.Start();
  world.server.Hang();
  const double start = world.Engine().clock.NowSeconds();
  world.Net().CheckSocketConnected("SP");
  ASSERT_TRUE(world.WaitFor([&] { return world.Shown(NetWorld::kSignInPanel); }, 20.0));
  const double took = world.Engine().clock.NowSeconds() - start;
  EXPECT_GE(took, 15.0);
  EXPECT_LT(took, 15.2);
  world.server.Unhang();
  EXPECT_TRUE(world.server.Requests().empty());
  EXPECT_FALSE(world.Net().IsUsable());
}

// Anything but a time-out ends the retries at once.
TEST(ConnectionTest, ARefusedOrFailingCheckShowsTheSignInPanelAtOnce) {
  for (const bool refuse : {true, false}) {
    SCOPED_TRACE(refuse ? "refused" : "HTTP 503");
    NetWorld world;
    world.Start();
    if (refuse) world.server.Refuse();
    else world.server.SetHttpAnswer(503, "down");
    world.Net().CheckSocketConnected("OM");
    ASSERT_TRUE(world.WaitFor([&] { return world.Shown(NetWorld::kSignInPanel); }, 1.0));
    if (!refuse) {
      EXPECT_EQ(world.server.HttpGets(), 1);
    }
    EXPECT_EQ(world.server.ConnectionsEver(), 0u);
  }
}

TEST(ConnectionTest, TheSignInPanelsButtonClosesItAndTheConnectingPanel) {
  NetWorld world;
  world.Start();
  world.server.Refuse();
  world.Net().CheckSocketConnected("SP");
  ASSERT_TRUE(world.WaitFor([&] { return world.Shown(NetWorld::kSignInPanel); }, 1.0));
  game::GameController::Show(world.Shell().connectingPanel);
  world.Tap(std::string(NetWorld::kSignInPanel) + "/Bg/CloseButton");
  EXPECT_FALSE(world.Shown(NetWorld::kSignInPanel));
  EXPECT_FALSE(game::GameController::IsShown(world.Shell().connectingPanel));
}

// The connect routine's own check failing: connection-lost panel, home, manager closed.
TEST(ConnectionTest, AFailedConnectCheckShowsTheLostPanelAndGoesHome) {
  NetWorld world;
  world.Start();
  world.server.Refuse();
  game::NetworkManager::isInternetAvailable = true;
  world.Net().StartConnectPlayer("SP");
  ASSERT_TRUE(world.WaitFor([&] { return world.Shown(NetWorld::kLostPanel); }, 1.0));
  EXPECT_FALSE(game::NetworkManager::isInternetAvailable);
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
  EXPECT_FALSE(world.Shown(NetWorld::kReConnect)) << "offered only once the server answers again";
  EXPECT_EQ(world.Net().SocketManager()->State(), sio::ConnectionState::Closed);
}

// The lost panel offers "ReConnect" once a check succeeds; the button reconnects and signs in.
TEST(ConnectionTest, TheReConnectButtonAppearsWhenTheServerIsBackAndReconnects) {
  NetWorld world;
  world.Start();
  world.server.Refuse();
  world.Net().StartConnectPlayer("SP");
  ASSERT_TRUE(world.WaitFor([&] { return world.Shown(NetWorld::kLostPanel); }, 1.0));
  world.server.Accept();
  world.Net().StartConnectPlayer("");
  ASSERT_TRUE(world.WaitFor([&] { return world.Shown(NetWorld::kReConnect); }, 2.0));
  EXPECT_TRUE(world.Shown(NetWorld::kLostPanel)) << "the panel stays until the button is used";
  world.Tap(NetWorld::kReConnect);
  EXPECT_FALSE(world.Shown(NetWorld::kLostPanel));
  EXPECT_FALSE(world.Shown(NetWorld::kReConnect));
  // The button both reconnects ("VC" for the sign-in) and heads back into online play, which goes
  // out at once on the connection that is still up ("OM"); the order of the two is not fixed.
  const std::string vc = R"({"en":"VC","data":{"cv":"1.0","ne":"SP"}})";
  ASSERT_TRUE(world.WaitFor([&] {
    for (const auto& request : world.server.Requests())
      if (request.text == vc) return true;
    return false;
  }));
}

// Two connect routines at once (the reconnect button while another is opening): one connection,
// and each server message is dispatched once.
TEST(ConnectionTest, RacingConnectRoutinesDispatchEachMessageOnce) {
  NetWorld world;
  world.Start();
  int seen = 0;
  game::SetResHandler("PING", [&seen](std::string_view, const nlohmann::ordered_json*) { ++seen; });
  bool marker = false;
  game::SetResHandler("MARK", [&marker](std::string_view, const nlohmann::ordered_json*) { marker = true; });
  world.Net().StartConnectPlayer("");
  world.Net().StartConnectPlayer("");
  ASSERT_TRUE(world.WaitFor([&] { return world.Net().IsUsable(); }));
  world.Advance(3.5);  // both routines through their waits
  EXPECT_EQ(world.server.ConnectionsEver(), 1u);
  world.server.Push(ScriptedServer::Message("PING"));
  world.server.Push(ScriptedServer::Message("MARK"));
  ASSERT_TRUE(world.WaitFor([&] { return marker; }));
  EXPECT_EQ(seen, 1);
}

// The manager is opened again every 3 seconds until the connection comes up.
TEST(ConnectionTest, AConnectionThatDoesNotComeUpIsOpenedAgainUntilItDoes) {
  NetWorld world;
  world.Start();
  world.Net().StartConnectPlayer("SP");
  // Let the check pass, then take the server away before the socket connects.
  ASSERT_TRUE(world.WaitFor([&] { return world.server.HttpGets() >= 1; }));
  world.server.Refuse();
  world.Advance(4.0);
  EXPECT_FALSE(world.Net().IsUsable());
  world.server.Accept();
  ASSERT_TRUE(world.WaitFor([&] { return world.Net().IsUsable(); }, 8.0));
  ASSERT_TRUE(world.WaitForRequests(1, 5.0));
  EXPECT_EQ(world.server.Events(), std::vector<std::string>{"VC"});
}

// The early connection of the launch screen: with reachability it connects at once (the first
// run's guest profile exists by then), and after 35 seconds the login decision runs again, which
// now finds the stored profile and goes home.
TEST(ConnectionTest, TheLaunchScreensEarlyConnectionSignsInAndThenRunsTheLoginDecision) {
  NetWorld world;
  world.Start();
  world.Call("GameController.CheckSocketConnectAvailable");
  EXPECT_TRUE(world.Shown("LaunchCanvas"));
  ASSERT_TRUE(world.WaitForRequests(1));
  EXPECT_EQ(world.server.Requests()[0].text, R"({"en":"VC","data":{"cv":"1.0","ne":"SP"}})");
  EXPECT_TRUE(world.Shown("LaunchCanvas"));
  world.Advance(35.0);
  EXPECT_FALSE(world.Shown("LaunchCanvas"));
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
}

TEST(ConnectionTest, WithoutReachabilityTheLaunchScreenDoesNotConnectEarly) {
  NetWorld world;
  world.Start();
  world.Device().reachability = engine::Reachability::NotReachable;
  const int checks = world.server.HttpGets();
  world.Call("GameController.CheckSocketConnectAvailable");
  world.Advance(34.0);
  EXPECT_EQ(world.server.HttpGets(), checks);
  EXPECT_TRUE(world.Shown("LaunchCanvas"));
  world.Advance(1.1);
  EXPECT_FALSE(world.Shown("LaunchCanvas"));
}

}  // namespace

namespace {

using gametest::NetWorld;

// The network manager picks its address once, when it is created: the live one, the development
// one, or --server's.
TEST(NetworkManagerStartTest, TheAddressIsChosenOnceWhenTheManagerStarts) {
  struct Case {
    bool live;
    bool overridden;
    std::string expected;
  };
  NetWorld probe;
  const std::string scripted = probe.server.Url();
  for (const Case& c : {Case{true, false, "http://127.0.0.1:3050/"}, Case{false, false, "http://127.0.0.1:3030/"},
                        Case{false, true, scripted}}) {
    NetWorld world;
    world.beforeLaunch = [&] {
      game::NetworkManager::isLiveURL = c.live;
      game::NetworkManager::serverOverride = c.overridden ? scripted : "";
    };
    world.Launch();
    EXPECT_EQ(game::NetworkManager::finalURL, c.expected);
    EXPECT_EQ(world.Net().SocketManager()->State(), sio::ConnectionState::Closed) << "created, not opened";
    EXPECT_FALSE(game::NetworkManager::isInternetAvailable);
  }
}

TEST(NetworkManagerStartTest, ASecondNetworkManagerDestroysItself) {
  NetWorld world;
  world.Start();
  game::NetworkManager* first = game::NetworkManager::instance.Get();
  engine::GameObject* copy = world.Engine().GetScene().Instantiate(*world.Find("NetworkManager"));
  ASSERT_NE(copy, nullptr);
  world.Step();
  EXPECT_EQ(game::NetworkManager::instance.Get(), first);
  EXPECT_EQ(world.Engine().GetScene().FindObjectsOfType<game::NetworkManager>(true).size(), 1u);
}

}  // namespace

namespace {

using gametest::NetWorld;
using sos::test::ScriptedServer;

// The server ends the connection: nothing reopens it by itself, and the next step that needs the
// server checks, reconnects and announces itself again.
TEST(ConnectionLossTest, AfterTheServerDropsTheConnectionTheNextStepReconnects) {
  NetWorld world;
  world.Start();
  world.Connect();
  world.Advance(3.5);  // the connect routine's wait is over
  world.server.DisconnectAll();
  ASSERT_TRUE(world.WaitFor([&] { return !world.Net().IsUsable(); }));
  world.Advance(10.0);
  EXPECT_EQ(world.server.ConnectionsEver(), 1u) << "no automatic reconnection";
  game::PlayerData::ultType = "Guest";
  game::PlayerData::userName = "Ana";
  world.server.Script("VC", [](const ScriptedServer::Request& request) {
    return std::vector<nlohmann::ordered_json>{ScriptedServer::Message(
        "CONFIG", {{"URL", ""}, {"COLLECT_COINS", "100"}, {"MM", "False"}, {"MMN", "False"}, {"ne", request.data["ne"]}})};
  });
  world.Net().CheckSocketConnected("OM");
  ASSERT_TRUE(world.WaitForRequests(2));
  EXPECT_EQ(world.server.Events(), (std::vector<std::string>{"VC", "OM"}));
  EXPECT_EQ(world.server.ConnectionsEver(), 2u);
}

}  // namespace
