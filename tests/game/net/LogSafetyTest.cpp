// No access token, picture address query or server credential reaches the log on the network
// paths, whatever fails on the way.
#include <gtest/gtest.h>

#include <string>

#include "game/net/MessageError.hpp"
#include "game/net/ResHandlers.hpp"
#include "support/game/NetWorld.hpp"

namespace {

using gametest::NetWorld;

void ExpectNoSecret(const NetWorld& world, const std::string& secret) {
  for (const auto& line : world.lines) EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
}

TEST(LogSafetyTest, ASocialSignInLogsNoTokenOrPictureQuery) {
  NetWorld world;
  world.Start();
  NetWorld::SocialProfile("tok-SECRET-1", "https://pics.example/u/9.jpg?sig=QSECRET");
  world.server.Script("VC", {sos::test::ScriptedServer::Message(
                                "CONFIG", {{"URL", ""}, {"COLLECT_COINS", "100"}, {"MM", "False"}, {"MMN", "False"},
                                           {"ne", "SP"}})});
  // A handler that fails on a message carrying the token: the failure line names no value.
  game::SetResHandler("SPR", [](std::string_view, const nlohmann::ordered_json* data) {
    throw game::MessageError("\"video\" is missing");
    (void)data;
  });
  world.server.Script("SP", {sos::test::ScriptedServer::Message("SPR", {{"at", "tok-SECRET-1"}})});
  world.Net().CheckSocketConnected("SPFB");
  ASSERT_TRUE(world.WaitForRequests(2));
  EXPECT_EQ(world.server.Requests()[1].data["at"], "tok-SECRET-1") << "the token goes to the server only";
  world.Advance(1.0);
  ExpectNoSecret(world, "tok-SECRET-1");
  ExpectNoSecret(world, "QSECRET");
}

// A server address with a password in it: the failing checks and the socket errors mask it.
TEST(LogSafetyTest, AServerPasswordInTheAddressStaysOutOfTheLog) {
  NetWorld world;
  world.beforeLaunch = [&] {
    game::NetworkManager::serverOverride = "http://ops:pwSECRET@127.0.0.1:" + std::to_string(world.server.Port()) + "/";
  };
  world.Start();
  world.Net().CheckSocketConnected("SP");
  world.Net().StartConnectPlayer("SP");
  world.Advance(4.0);
  world.server.Refuse();
  world.Advance(4.0);
  ASSERT_FALSE(world.lines.empty());
  ExpectNoSecret(world, "pwSECRET");
  bool masked = false;
  for (const auto& line : world.lines) masked = masked || line.text.find("http://***@127.0.0.1") != std::string::npos;
  EXPECT_TRUE(masked) << "the failure is still logged, with the address masked";
}

}  // namespace
