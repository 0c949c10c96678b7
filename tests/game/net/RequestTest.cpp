// What the client puts on the wire: every request is one "req" event with one JSON text argument,
// {"en":...,"data":...} with "en" first and the forms' keys in their fixed order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/profile/PlayerData.hpp"
#include "support/game/NetWorld.hpp"

namespace {

using gametest::NetWorld;

TEST(RequestTest, SigningInAsAGuestAnnouncesTheVersionWithTheSignInStep) {
  NetWorld world;
  world.SignInAsGuest();
  const auto requests = world.server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].argCount, 1u);
  EXPECT_TRUE(requests[0].isString) << "the envelope travels as JSON text, not as an object";
  EXPECT_EQ(requests[0].text, R"({"en":"VC","data":{"cv":"1.0","ne":"SP"}})");
}

// Once usable, each tag's step is sent at once, in the form of the login type, byte for byte.
TEST(RequestTest, EachNextStepIsSentAtOnceInItsExactForm) {
  const std::string device = R"("sno":"headless-0000","det":"LinuxPlayer","device":"Headless")";
  const std::string guest = R"({"ult":"Guest",)" + device + R"(,"un":"Ana","pp":"7"})";
  const std::string social = R"({"ult":"FB",)" + device +
                             R"(,"email":"bea@example.org","name":"Bea","gender":"female","fId":"fb-77","at":"token-1"})";
  struct Case {
    const char* tag;
    bool socialUser;
    std::string sent;
  };
  const std::vector<Case> cases = {
      {"SP", false, R"({"en":"SP","data":)" + guest + "}"},
      {"OM", false, R"({"en":"OM","data":)" + guest + "}"},
      {"SPFB", true, R"({"en":"SP","data":)" + social + "}"},
      {"OMFB", true, R"({"en":"OM","data":)" + social + "}"},
      {"LB", false, R"({"en":"LB","data":[""]})"},
      {"LBFB", true, R"({"en":"LB","data":[""]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    NetWorld world;
    world.Start();
    world.Device().deviceId = "headless-0000";  // a data folder's own id is a hash; fix it for the exact text
    world.Connect();
    if (c.socialUser) {
      NetWorld::SocialProfile();
    } else {
      game::PlayerData::ultType = "Guest";
      game::PlayerData::userName = "Ana";
      game::PlayerData::ppID = "7";
    }
    const int checksBefore = world.server.HttpGets();
    world.Net().CheckSocketConnected(c.tag);
    ASSERT_TRUE(world.WaitForRequests(1));
    const auto requests = world.server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].argCount, 1u);
    EXPECT_TRUE(requests[0].isString);
    EXPECT_EQ(requests[0].text, c.sent);
    EXPECT_EQ(world.server.HttpGets(), checksBefore) << "a usable connection needs no reachability check";
  }
}

TEST(RequestTest, AGuestWithoutANameIsNotSignedIn) {
  NetWorld world;
  world.Start();
  world.Connect();
  game::PlayerData::ultType = "Guest";
  game::PlayerData::userName.clear();
  world.Net().CheckSocketConnected("SP");
  world.Net().CheckSocketConnected("LB");
  ASSERT_TRUE(world.WaitForRequests(1));
  EXPECT_EQ(world.server.Events(), std::vector<std::string>{"LB"});
}

TEST(RequestTest, TextDataThatIsNotJsonIsNotSent) {
  NetWorld world;
  world.Start();
  world.Connect();
  world.Net().SendRequest("DUP", std::string_view("{\"UserId\":"));
  world.Net().SendRequest("DUP", std::string_view(R"({"UserId":"u-2"})"));
  ASSERT_TRUE(world.WaitForRequests(1));
  EXPECT_EQ(world.RequestTexts(), std::vector<std::string>{R"({"en":"DUP","data":{"UserId":"u-2"}})"});
}

// Offline, the step travels through "VC": the leaderboard asks for sign-in first.
TEST(RequestTest, TheLeaderboardAskedForOfflineSignsInFirst) {
  NetWorld world;
  world.Start();
  world.Net().CheckSocketConnected("LB");
  ASSERT_TRUE(world.WaitForRequests(1));
  EXPECT_EQ(world.RequestTexts(), std::vector<std::string>{R"({"en":"VC","data":{"cv":"1.0","ne":"SP"}})"});
}

TEST(RequestTest, AnEmptyTagOpensTheConnectionAndSendsNothing) {
  NetWorld world;
  world.Start();
  world.Connect();
  EXPECT_TRUE(world.Net().IsUsable());
  EXPECT_TRUE(game::NetworkManager::isInternetAvailable);
  world.Advance(0.5);
  EXPECT_TRUE(world.server.Requests().empty());
}

// A social user's step is not taken by the server's "CONFIG" (it takes a guest's only); offline,
// a social tag still connects and its step follows the "CONFIG".
TEST(RequestTest, ASocialUserOfflineGetsConnectedAndItsStepTaken) {
  struct Case {
    const char* tag;
    const char* announced;
    const char* step;
  };
  for (const Case c : {Case{"SPFB", "SP", "SP"}, Case{"OMFB", "OM", "OM"}, Case{"LBFB", "SP", "SP"}}) {
    SCOPED_TRACE(c.tag);
    NetWorld world;
    world.Start();
    NetWorld::SocialProfile();
    world.server.Script("VC", {sos::test::ScriptedServer::Message(
                                  "CONFIG", {{"URL", ""}, {"COLLECT_COINS", "100"}, {"MM", "False"},
                                             {"MMN", "False"}, {"ne", c.announced}})});
    world.Net().CheckSocketConnected(c.tag);
    ASSERT_TRUE(world.WaitForRequests(2));
    const auto requests = world.server.Requests();
    EXPECT_EQ(requests[0].text, std::string(R"({"en":"VC","data":{"cv":"1.0","ne":")") + c.announced + "\"}}");
    EXPECT_EQ(requests[1].en, c.step);
    EXPECT_EQ(requests[1].data["ult"], "FB");
    EXPECT_EQ(requests[1].data["at"], "token-1");
  }
}

TEST(RequestTest, UnderMaintenanceASocialUsersStepIsNotTaken) {
  NetWorld world;
  world.Start();
  NetWorld::SocialProfile();
  world.server.Script("VC", {sos::test::ScriptedServer::Message(
                                "CONFIG", {{"URL", ""}, {"COLLECT_COINS", "100"}, {"MM", "True"}, {"MMN", "False"},
                                           {"ne", "SP"}, {"MMJSON", {{"remove_after", "600"}, {"text", "Back soon"}}}})});
  world.Net().CheckSocketConnected("SPFB");
  ASSERT_TRUE(world.WaitForRequests(1));
  world.Advance(1.0);
  EXPECT_EQ(world.server.Events(), std::vector<std::string>{"VC"});
}

// While an update is forced only sign-in goes through; everything else opens the version panel.
TEST(RequestTest, AForcedUpdateLetsOnlySignInThrough) {
  for (const char* tag : {"OM", "OMFB", "LB", "LBFB", "SP", "SPFB"}) {
    SCOPED_TRACE(tag);
    NetWorld world;
    world.Start();
    world.Connect();
    game::PlayerData::ultType = std::string_view(tag).ends_with("FB") ? "FB" : "Guest";
    game::PlayerData::userName = "Ana";
    world.Shell().isFUTrue = true;
    world.Net().CheckSocketConnected(tag);
    const bool signIn = std::string_view(tag).starts_with("SP");
    if (signIn) {
      ASSERT_TRUE(world.WaitForRequests(1));
      EXPECT_EQ(world.server.Events(), std::vector<std::string>{"SP"});
    } else {
      world.Advance(0.5);
      EXPECT_TRUE(world.server.Requests().empty());
      EXPECT_TRUE(world.Shown("MainCanvas/VersionPanel"));
    }
  }
}

}  // namespace
