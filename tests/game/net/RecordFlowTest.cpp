#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/net/ConfigData.hpp"
#include "game/net/NetworkManager.hpp"
#include "game/net/UserData.hpp"
#include "game/profile/PlayerData.hpp"
#include "support/ScriptedServer.hpp"
#include "support/game/GameWorld.hpp"

namespace {

using gametest::GameWorld;
using Json = nlohmann::ordered_json;
using sos::test::ScriptedServer;

const std::string kOnlineButton = "MainCanvas/HomePanel/SafeArea/OnlineButton";

// The flags travel as the text "True" or "False", not as JSON booleans.
Json Verdict(bool upv, bool fu) { return ScriptedServer::Message("VCR", {{"UPV", upv ? "True" : "False"}, {"FU", fu ? "True" : "False"}}); }

// Builds the configuration message; ne names the step the client should take next. A null mmjson
// leaves the MMJSON key out altogether instead of sending a null.
Json Config(const std::string& ne, const char* mm = "False", const char* mmn = "False", Json mmjson = nullptr) {
  Json data{{"URL", "https://example.org/sos"}, {"COLLECT_COINS", "500"}, {"MM", mm}, {"MMN", mmn}, {"ne", ne}};
  if (!mmjson.is_null()) data["MMJSON"] = std::move(mmjson);
  return ScriptedServer::Message("CONFIG", std::move(data));
}

// The game at its first screen (a fresh guest) talking to its scripted server.
class RecordFlowTest : public ::testing::Test {
 protected:
  void SetUp() override { world.LaunchToFirstScreen(); }

  game::NetworkManager& Network() { return *game::NetworkManager::instance.Get(); }
  bool SawRequest(const std::string& en) {
    for (const auto& event : world.server.Events())
      if (event == en) return true;
    return false;
  }
  // Opens the connection with no next step and waits until it is usable.
  void Connect() {
    // The empty tag connects without queuing a request, so the tests that use this start with no
    // events from the connection itself.
    Network().StartConnectPlayer("");
    ASSERT_TRUE(world.AdvanceUntil([this] { return Network().IsUsable(); }, 20.0));
  }

  GameWorld world;
};

TEST_F(RecordFlowTest, SignInAnnouncesTheVersionAndTheConfigurationSignsTheGuestIn) {
  // Both replies answer the single "VC" request, the verdict first, so its effects are in place
  // when the configuration triggers the sign-in.
  world.server.Script("VC", {Verdict(false, false), Config("SP")});
  world.server.Script("SP", {ScriptedServer::Message("SPR", {{"UserId", "u-1"}, {"un", game::PlayerData::userName},
                                                             {"coins", 250}, {"dab", false}})});
  Network().CheckSocketConnected("SP");
  ASSERT_TRUE(world.AdvanceUntil([] { return game::PlayerData::_myid == "u-1"; }, 30.0));

  const auto requests = world.server.Requests();
  // Exactly two requests are expected: the version announcement, which carries the wanted step in
  // "ne", and then the sign-in that the configuration released.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].isString);
  EXPECT_EQ(requests[0].text, R"({"en":"VC","data":{"cv":"1.0","ne":"SP"}})");
  EXPECT_EQ(requests[1].en, "SP");
  EXPECT_EQ(game::ConfigData::collectCoins, 500);
  // The reply sent coins as the number 250; the record and the saved preference both hold it as
  // text.
  EXPECT_EQ(game::UserData::coins, "250");
  EXPECT_EQ(world.Prefs().GetString("usercoins"), "250");
  EXPECT_TRUE(Network().IsWatching()) << "the verdict started the connectivity watch";
  EXPECT_FALSE(world.Shown("MainCanvas/VersionPanel"));
}

TEST_F(RecordFlowTest, ForcedUpdateOpensThePromptAndStillSignsIn) {
  world.server.Script("VC", {Verdict(false, true), Config("SP")});
  Network().CheckSocketConnected("SP");
  ASSERT_TRUE(world.AdvanceUntil([this] { return SawRequest("SP"); }, 30.0));
  EXPECT_TRUE(world.Shown("MainCanvas/VersionPanel"));
  EXPECT_TRUE(world.Shell().isFUTrue);
}

TEST_F(RecordFlowTest, MaintenanceInsteadOfSignInWithItsNotice) {
  // start_after is text that itself contains quote marks, and it must still be read as 90. The
  // first text shown is one second lower: 90 gives 00:01:29 and 3600 gives 00:59:59.
  const Json details{{"start_after", "\"90\""}, {"remove_after", 3600}, {"text", "Closed for "}};
  world.server.Script("VC", {Verdict(false, false), Config("SP", "True", "True", details)});
  Network().CheckSocketConnected("SP");
  ASSERT_TRUE(world.AdvanceUntil([this] { return world.Shown("MaintenanceCanvas"); }, 30.0));
  EXPECT_EQ(world.TextOf("MaintenanceCanvas/Panel/Text"), "Closed for 00:59:59");
  EXPECT_TRUE(world.Shown("MMStartAfter"));
  EXPECT_EQ(world.TextOf("MMStartAfter/Panel/Text"), "Closed for 00:01:29");

  // A leaderboard request pushed after it shows that no sign-in went out before.
  world.server.Push(Config("LB"));
  ASSERT_TRUE(world.AdvanceUntil([this] { return SawRequest("LB"); }, 10.0));
  EXPECT_EQ(world.server.Events(), (std::vector<std::string>{"VC", "LB"}));
}

TEST_F(RecordFlowTest, ConfigurationTakesTheNamedStepByLoginType) {
  struct Case {
    const char* ult;
    const char* ne;
    const char* sent;  // the step's request, or null
  };
  // A guest takes the SP, OM and LB steps, while an FB user takes only LB from the configuration.
  // Unknown names, and "sp" in lower case, send nothing.
  const Case cases[] = {
      {"Guest", "SP", "SP"}, {"Guest", "OM", "OM"}, {"Guest", "LB", "LB"}, {"FB", "LB", "LB"},
      {"FB", "SP", nullptr}, {"FB", "OM", nullptr}, {"Guest", "HOME", nullptr}, {"Guest", "sp", nullptr},
  };
  Connect();
  game::PlayerData::userName = "Ana";
  for (const auto& c : cases) {
    game::PlayerData::ultType = c.ult;
    // All cases share one connection, so the count taken here separates this case's requests from
    // those of earlier ones.
    const std::size_t before = world.server.Requests().size();
    world.server.Push(Config(c.ne));
    // The leaderboard step that follows marks the end of what this case sent.
    world.server.Push(Config("LB"));
    ASSERT_TRUE(world.AdvanceUntil(
        [&] {
          // Counts leaderboard requests since the case began. A case that sends LB itself needs
          // two, its own and the marker; the others need one. Waiting for just one in the LB case
          // could end before the marker arrives.
          const auto events = world.server.Events();
          std::size_t lbs = 0;
          for (std::size_t i = before; i < events.size(); ++i) lbs += events[i] == "LB";
          return lbs >= (c.sent && std::string(c.sent) == "LB" ? 2u : 1u);
        },
        10.0))
        << c.ult << " " << c.ne;
    const auto events = world.server.Events();
    // The last event is the marker and is cut off. For the guest LB case the new events are LB,
    // LB, which leaves one LB to compare.
    std::vector<std::string> sent(events.begin() + static_cast<std::ptrdiff_t>(before), events.end() - 1);
    const std::vector<std::string> expected = c.sent ? std::vector<std::string>{c.sent} : std::vector<std::string>{};
    EXPECT_EQ(sent, expected) << c.ult << " " << c.ne;
  }
}

TEST_F(RecordFlowTest, AfterAForcedUpdateIsPutOffTheOnlineButtonBringsThePromptBack) {
  world.server.Script("VC", {Verdict(false, true), Config("SP")});
  world.server.Script("SP", {ScriptedServer::Message("SPR", {{"UserId", "u-1"}, {"coins", "100"}, {"dab", false}})});
  Network().CheckSocketConnected("SP");
  ASSERT_TRUE(world.AdvanceUntil([] { return game::PlayerData::_myid == "u-1"; }, 30.0));
  world.Find("LoginCanvas")->SetActive(false);
  world.Tap("MainCanvas/VersionPanel/BgImage/UpdateLatter");
  ASSERT_FALSE(world.Shown("MainCanvas/VersionPanel"));

  // The forced update is still in effect after being put off, so the tap reopens the prompt
  // instead of sending an online request.
  world.Tap(kOnlineButton);
  EXPECT_TRUE(world.Shown("MainCanvas/VersionPanel"));
  // Signing in still goes through; the online entry never went out.
  world.server.Script("SP", {ScriptedServer::Message("SPR", {{"UserId", "u-2"}})});
  Network().CheckSocketConnected("SP");
  ASSERT_TRUE(world.AdvanceUntil([] { return game::PlayerData::_myid == "u-2"; }, 10.0));
  // One "VC" and two "SP" mean that the second sign-in reused the open connection and that the tap
  // on the online button sent no "OM".
  EXPECT_EQ(world.server.Events(), (std::vector<std::string>{"VC", "SP", "SP"}));
}

}  // namespace
