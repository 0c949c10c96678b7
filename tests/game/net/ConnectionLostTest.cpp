// A lost connection, whoever notices it: the socket dropped by the far side, the server gone, a
// request that finds no connection. One connection-lost panel (never the sign-in panel's twin on
// top), home, and "ReConnect" offered at the server's first answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sio/client/Manager.hpp"
#include "support/game/NetWorld.hpp"

namespace {

using gametest::NetWorld;

int LinesWith(const NetWorld& world, engine::LogLevel level, std::string_view part) {
  int count = 0;
  for (const std::string& line : world.LinesAt(level)) count += line.find(part) != std::string::npos;
  return count;
}

// Connected, then the server gone as a proxy in front of it reports it (every check answers 503):
// the connection-lost panel shows.
void LoseTheServer(NetWorld& world) {
  world.Start();
  world.Connect();
  world.server.SetHttpAnswer(503, "down");
  world.server.DisconnectAll();
  ASSERT_TRUE(world.WaitFor([&] { return world.Shown(NetWorld::kLostPanel); }, 1.0));
}

// The socket killed while the server still answers over HTTP (a proxy, a middlebox, a restart
// behind a balancer): no watch runs, the drop itself is the news.
TEST(ConnectionLostTest, ADroppedSocketShowsTheLostPanelAtOnceAndReConnectAtTheNextAnswer) {
  NetWorld world;
  ASSERT_NO_FATAL_FAILURE(world.SignInAsGuest());
  ASSERT_FALSE(world.Net().IsWatching()) << "the scripted server sends no \"VCR\"";
  world.server.DisconnectAll();
  ASSERT_TRUE(world.WaitFor([&] { return world.Shown(NetWorld::kLostPanel); }, 1.0));
  EXPECT_EQ(LinesWith(world, engine::LogLevel::Warning, "connection lost"), 1);
  EXPECT_TRUE(world.Shown("MainCanvas/HomePanel"));
  EXPECT_FALSE(world.Shown(NetWorld::kSignInPanel));
  EXPECT_FALSE(world.Shown(NetWorld::kReConnect)) << "offered once the server answers";
  EXPECT_FALSE(game::NetworkManager::isInternetAvailable);

  // Nothing reconnects behind the panel; the server's next answer, at most 5 s on, offers the way.
  // (Game time: the frames take real time only while a check is in flight.)
  ASSERT_TRUE(world.AdvanceUntil([&] { return world.Shown(NetWorld::kReConnect); }, 5.5));
  EXPECT_EQ(world.server.ConnectionsEver(), 1u);
  EXPECT_TRUE(game::NetworkManager::isInternetAvailable);
  const std::size_t before = world.server.Requests().size();
  world.Tap(NetWorld::kReConnect);
  EXPECT_FALSE(world.Shown(NetWorld::kLostPanel));
  // It signs in again ("VC" for "SP") and heads into online play; the order of the two is not fixed.
  const std::string vc = R"({"en":"VC","data":{"cv":"1.0","ne":"SP"}})";
  ASSERT_TRUE(world.AdvanceUntil([&] {
    const auto requests = world.server.Requests();
    for (std::size_t i = before; i < requests.size(); ++i)
      if (requests[i].text == vc) return true;
    return false;
  }));
  EXPECT_EQ(world.server.ConnectionsEver(), 2u);
}

// The server gone for a while: asked every 5 s behind the one panel, and "ReConnect" at its first
// answer once it is back.
TEST(ConnectionLostTest, WhileTheServerIsGoneItIsAskedEveryFiveSecondsUntilItAnswers) {
  NetWorld world;
  ASSERT_NO_FATAL_FAILURE(LoseTheServer(world));
  const int asked = world.server.HttpGets();
  world.Advance(16.0);
  EXPECT_EQ(world.server.HttpGets() - asked, 3) << "at 5, 10 and 15 seconds";
  EXPECT_FALSE(world.Shown(NetWorld::kReConnect));
  EXPECT_FALSE(world.Shown(NetWorld::kSignInPanel));
  EXPECT_TRUE(world.Net().IsWatchingForServerBack());

  world.server.SetHttpAnswer(200, "true");
  ASSERT_TRUE(world.AdvanceUntil([&] { return world.Shown(NetWorld::kReConnect); }, 5.5));
  EXPECT_TRUE(world.Shown(NetWorld::kLostPanel)) << "the panel stays until the button is used";
  EXPECT_FALSE(world.Net().IsWatchingForServerBack()) << "one answer is enough";
  const int answered = world.server.HttpGets();
  world.Advance(11.0);
  EXPECT_EQ(world.server.HttpGets(), answered);
}

// Closing the panel ends the asking.
TEST(ConnectionLostTest, ClosingTheLostPanelStopsAskingForTheServer) {
  NetWorld world;
  ASSERT_NO_FATAL_FAILURE(LoseTheServer(world));
  world.Tap(std::string(NetWorld::kLostPanel) + "/Bg/CloseButton");
  const int asked = world.server.HttpGets();
  world.Advance(11.0);
  EXPECT_EQ(world.server.HttpGets(), asked);
  EXPECT_FALSE(world.Net().IsWatchingForServerBack());
}

// Whichever comes second, one no-internet panel shows.
TEST(ConnectionLostTest, NeverTwoNoInternetPanels) {
  {
    SCOPED_TRACE("the sign-in check fails while the connection-lost panel shows");
    NetWorld world;
    world.Start();
    world.Connect();
    world.server.Refuse();
    ASSERT_TRUE(world.WaitFor([&] { return world.Shown(NetWorld::kLostPanel); }, 1.0));
    game::GameController::Show(world.Shell().connectingPanel);
    world.Net().CheckSocketConnected("SP");
    world.Advance(1.0);
    EXPECT_TRUE(world.Shown(NetWorld::kLostPanel));
    EXPECT_FALSE(world.Shown(NetWorld::kSignInPanel));
    EXPECT_FALSE(game::GameController::IsShown(world.Shell().connectingPanel)) << "nothing it waits for comes";
  }
  {
    SCOPED_TRACE("the connection is lost while the sign-in panel shows");
    NetWorld world;
    world.Start();
    world.server.Refuse();
    world.Net().CheckSocketConnected("SP");
    ASSERT_TRUE(world.WaitFor([&] { return world.Shown(NetWorld::kSignInPanel); }, 1.0));
    world.Net().StartConnectPlayer("SP");
    ASSERT_TRUE(world.WaitFor([&] { return world.Shown(NetWorld::kLostPanel); }, 1.0));
    EXPECT_FALSE(world.Shown(NetWorld::kSignInPanel));
  }
}

// A request after the loss (the panel closed, the user at home) is not dropped in silence: the
// panel comes back in the next frame, once the sender's own step is over.
TEST(ConnectionLostTest, ARequestThatCannotBeSentShowsTheLostPanelAgain) {
  NetWorld world;
  world.Start();
  world.Connect();
  world.server.Refuse();
  ASSERT_TRUE(world.WaitFor([&] { return world.Shown(NetWorld::kLostPanel); }, 1.0));
  world.Tap(std::string(NetWorld::kLostPanel) + "/Bg/CloseButton");
  ASSERT_FALSE(world.Shown(NetWorld::kLostPanel));

  world.Net().SendRequest("VD", nlohmann::ordered_json::array({nullptr}));
  EXPECT_FALSE(world.Shown(NetWorld::kLostPanel)) << "not from inside the sender's step";
  EXPECT_EQ(LinesWith(world, engine::LogLevel::Warning, "\"VD\" not sent"), 1);
  world.Step();
  EXPECT_TRUE(world.Shown(NetWorld::kLostPanel));
  EXPECT_EQ(LinesWith(world, engine::LogLevel::Warning, "connection lost"), 2);

  // While the panel already says so, another one only leaves its line.
  world.Net().SendRequest("CC", nlohmann::ordered_json::array({""}));
  world.Step();
  EXPECT_EQ(LinesWith(world, engine::LogLevel::Warning, "\"CC\" not sent"), 1);
  EXPECT_EQ(LinesWith(world, engine::LogLevel::Warning, "connection lost"), 2);
}

// Closing the connection ourselves (a failed watch) is not a second loss.
TEST(ConnectionLostTest, TheGamesOwnCloseIsNotASecondLoss) {
  NetWorld world;
  world.Start();
  world.Connect();
  world.Net().StartCheckInternetConnection();
  world.server.SetHttpAnswer(200, "false");
  ASSERT_TRUE(world.WaitFor([&] { return world.Shown(NetWorld::kLostPanel); }, 7.0));
  world.Advance(1.0);
  EXPECT_EQ(LinesWith(world, engine::LogLevel::Warning, "connection lost"), 1);
  EXPECT_EQ(world.Net().SocketManager()->State(), sio::ConnectionState::Closed);
}

}  // namespace
