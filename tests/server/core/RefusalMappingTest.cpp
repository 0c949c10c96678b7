// The server's refusal replies handed to the game's own handlers: each reads the whole message
// (the strict record mapping included) and gets as far as its follow-up on the screens.

#include <gtest/gtest.h>

#include "PortFixture.hpp"
#include "game/net/ConfigData.hpp"
#include "game/net/Duprofile.hpp"
#include "game/net/MMOpen.hpp"
#include "game/net/MessageError.hpp"
#include "game/net/VersionCheck.hpp"

namespace server::test {
namespace {

using namespace std::chrono_literals;

// Runs a game handler with no game around it: it reads the message, then stops where it would
// open a screen, for want of the shell. True when it got that far, so read everything.
testing::AssertionResult ReadsWhole(const std::function<void()>& handler) {
  try {
    handler();
    return testing::AssertionSuccess();
  } catch (const game::MessageError& error) {
    if (std::string(error.what()).starts_with("no shell")) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the game dropped the message: " << error.what();
  }
}

struct RefusalMappingTest : PortFixture {
  // The data of the `n`-th (from 1) message of `event`, once it came.
  Json Nth(Client& client, const std::string& event, std::size_t n) {
    EXPECT_TRUE(Wait([&] { return client.Of(event).size() >= n; })) << event;
    const std::vector<Json> all = client.Of(event);
    return all.size() >= n ? all[n - 1] : Json();
  }
};

TEST_F(RefusalMappingTest, TheGamesHandlersTakeEveryRefusalReply) {
  Start();
  auto client = Connect();

  // Before sign-in: "CONFIG" naming the sign-in step; the game stores it and takes the step.
  client->Send("BTC", {{"coins", "100"}});
  const Json config = Nth(*client, "CONFIG", 1);
  EXPECT_TRUE(ReadsWhole([&] { game::SetConfigData(&config); }));
  EXPECT_EQ(game::ConfigData::ne, "OM");
  EXPECT_FALSE(game::ConfigData::MM);

  // A version check whose form cannot be read: the verdict the game reads strictly.
  client->Send("VC", Json::array({1}));
  const Json verdict = Nth(*client, "VCR", 1);
  EXPECT_TRUE(ReadsWhole([&] { game::GetVersionData(&verdict); }));
  EXPECT_TRUE(game::VersionCheck::fu);

  // The blank profile, its match record through the strict mapping.
  SignIn(*client, "dev-1", "OM");
  client->Send("DUP", {{"UserId", "999"}});
  const Json profile = Nth(*client, "DUPR", 1);
  EXPECT_TRUE(ReadsWhole([&] { game::Duprofile::SetUserData(&profile); }));
  EXPECT_EQ(game::Duprofile::_id, "999");
  EXPECT_EQ(game::Duprofile::un, "");
  EXPECT_EQ(game::Duprofile::result.win, "0");
  EXPECT_EQ(game::Duprofile::result.lose, "0");

  // During maintenance a bet gets the maintenance screen, with its own text and time.
  game->MaintenanceWindow().Schedule(0s, 90s, 0s, MaintenanceTexts{"Soon", "Back in"});
  client->Send("BTC", {{"coins", "100"}});
  const Json screen = Nth(*client, "MM", 2);
  EXPECT_TRUE(ReadsWhole([&] { game::MMScreenOpen(&screen); }));
  EXPECT_EQ(game::MMOpen::remove_after, 90);
  EXPECT_EQ(game::MMOpen::msgtext, "Back in");

  // And a socket with no session is sent to sign in: the game shows the maintenance screen
  // instead of taking the step.
  auto fresh = Connect();
  fresh->Send("LB", Json::array({""}));
  const Json closed = Nth(*fresh, "CONFIG", 1);
  game::MMOpen::msgtext.clear();
  EXPECT_TRUE(ReadsWhole([&] { game::SetConfigData(&closed); }));
  EXPECT_TRUE(game::ConfigData::MM);
  EXPECT_EQ(game::MMOpen::msgtext, "Back in");
}

}  // namespace
}  // namespace server::test
