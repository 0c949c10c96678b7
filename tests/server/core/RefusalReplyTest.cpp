// Every refused request the client waits on gets an answer the client reads, with exactly the keys
// the client's records take, and is counted by its reason.

#include <gtest/gtest.h>

#include "PortFixture.hpp"

namespace server::test {
namespace {

using namespace std::chrono_literals;

struct Refused {
  const char* name;
  std::string event;
  Json data;
  std::vector<Json> replies;  // {"en", "data"} envelopes, in order; empty: none
  Refusal reason;
};

struct RefusalReplyTest : PortFixture {
  // Sends the request and checks what came back before the answers of a "VC" sent after it.
  void Expect(Client& client, const Refused& c) {
    SCOPED_TRACE(c.name);
    const std::size_t before = client.got.size();
    const std::uint64_t counted = game->ServerMetrics().Refusals(c.event, c.reason);
    client.Send(c.event, c.data);
    // Answers through the store come later than the closing "VC"'s: they are waited for first.
    ASSERT_TRUE(Wait([&] { return client.got.size() >= before + c.replies.size(); }));
    Settle(client);
    ASSERT_GE(client.got.size(), before + 2);
    const std::vector<Json> replies(client.got.begin() + static_cast<std::ptrdiff_t>(before), client.got.end() - 2);
    EXPECT_EQ(Json(replies), Json(c.replies));
    EXPECT_EQ(game->ServerMetrics().Refusals(c.event, c.reason), counted + 1);
  }
  static Json Res(const char* event, Json data) { return Json{{"en", event}, {"data", std::move(data)}}; }
  Json Config(const char* next, bool maintenance = false) const {
    Json config{{"URL", "https://example.org/sos"}, {"COLLECT_COINS", 100}, {"MM", maintenance}, {"MMN", false},
                {"ne", next}};
    if (maintenance) config["MMJSON"] = Json{{"remove_after", 60}, {"text", "Back soon"}};
    return Res("CONFIG", config);
  }
  static Json BlankProfile(const std::string& id) {
    // The keys of the client's profile record, and those of its strict `Result`.
    return Res("DUPR", {{"userInfo",
                         {{"_id", id}, {"un", ""}, {"pp", ""}, {"coins", 0},
                          {"result", {{"win", 0}, {"lose", 0}, {"tie", 0}}}}}});
  }
};

TEST_F(RefusalReplyTest, BeforeSignInTheClientIsToldToSignIn) {
  Start();
  auto client = Connect();
  const Json wr{{"coins", 100}, {"boardSize", "[7,7]"}};
  const std::vector<Refused> cases{
      {"leaderboard", "LB", Json::array({""}), {Config("SP")}, Refusal::NotSignedIn},
      {"video", "VD", Json::array({nullptr}), {Config("SP")}, Refusal::NotSignedIn},
      {"daily bonus", "CC", Json::array({""}), {Config("SP")}, Refusal::NotSignedIn},
      // From the lobby the way back is the online sign-in, which reopens the lobby.
      {"bet", "BTC", {{"coins", "100"}}, {Config("OM")}, Refusal::NotSignedIn},
      {"waiting room", "WR", wr, {Config("OM")}, Refusal::NotSignedIn},
      // A match the server does not know of: nothing a sign-in could mend.
      {"move", "MOU", {{"cellIndex", "[3,4]"}, {"cellType", "S"}}, {}, Refusal::NotSignedIn},
      {"leave", "BL", Json::array({""}), {}, Refusal::NotSignedIn},
      {"profile", "DUP", {{"UserId", "1"}}, {Config("SP")}, Refusal::NotSignedIn},
  };
  for (const Refused& c : cases) Expect(*client, c);
  EXPECT_TRUE(accounts.signIns.empty());
}

TEST_F(RefusalReplyTest, RequestsSentWhileTheSignInIsUnderWayAreServedOnceItLands) {
  Start();
  auto client = Connect();
  accounts.holdSignIns = true;
  client->Send("SP", {{"ult", "Guest"}, {"sno", "dev-1"}, {"un", "Ann"}, {"pp", "3"}});
  client->Send("LB", Json::array({""}));
  client->Send("VD", Json::array({nullptr}));
  Settle(*client);
  ASSERT_EQ(accounts.heldSignIns.size(), 1u);
  accounts.ReleaseSignIns();
  ASSERT_TRUE(Wait([&] { return client->Of("LBR").size() == 1 && client->Of("VDR").size() == 1; }));
  EXPECT_LT(client->IndexOf("SPR"), client->IndexOf("LBR"));
  EXPECT_LT(client->IndexOf("LBR"), client->IndexOf("VDR"));
  EXPECT_TRUE(client->Of("CONFIG").size() == 1) << "told to sign in while signing in";
  EXPECT_EQ(game->ServerMetrics().Refusals("LB", Refusal::NotSignedIn), 0u);
}

TEST_F(RefusalReplyTest, ARefusedRequestGetsTheReplyItsScreenWaitsFor) {
  Start();
  auto client = Connect();
  const std::string id = SignIn(*client, "dev-1", "OM");
  accounts.coins[id] = 300;
  client->Send("CC", Json::array({""}));
  ASSERT_TRUE(Wait([&] { return client->Of("CCR").size() == 1 && client->Of("UC").size() == 1; }));
  const std::vector<Refused> cases{
      // A form with nothing readable still gets the version verdict and the configuration.
      {"version check without a form", "VC", Json::array({1}),
       {Res("VCR", {{"UPV", true}, {"FU", true}}), Config("")}, Refusal::BadData},
      {"a bet that is no room", "BTC", {{"coins", "250"}}, {Res("OUC", Json::object())}, Refusal::BadData},
      {"a bet that is not a number", "BTC", {{"coins", "1e2"}}, {Res("OUC", Json::object())}, Refusal::BadData},
      {"a bet the balance does not cover", "BTC", {{"coins", "500"}}, {Res("OUC", Json::object())},
       Refusal::ShortOfCoins},
      {"a profile id that is no text", "DUP", {{"UserId", 7}}, {BlankProfile("")}, Refusal::BadData},
      {"a profile nobody has", "DUP", {{"UserId", "999"}}, {BlankProfile("999")}, Refusal::BadData},
      // The bonus panel closes; nothing is paid, so no balance comes.
      {"the second daily bonus of the day", "CC", Json::array({""}), {Res("CCR", Json::object())},
       Refusal::AlreadyClaimed},
  };
  for (const Refused& c : cases) Expect(*client, c);
  EXPECT_EQ(client->Of("UC").size(), 1u);

  // A waiting room the desk refuses takes the client out of its match panel; a second "WR" while
  // the first one waits is a repeat, and the first one's answers are still to come.
  const Json wr{{"coins", 100}, {"boardSize", "[7,7]"}};
  desk.refuseWaits = true;
  Expect(*client, {"a waiting room the desk refuses", "WR", wr, {Res("OUC", Json::object())}, Refusal::BadData});
  desk.engaged.insert(id);
  Expect(*client, {"a second waiting room", "WR", wr, {}, Refusal::Busy});
}

TEST_F(RefusalReplyTest, DuringMaintenanceTheLobbyAnswersWithTheMaintenanceScreen) {
  Start();
  auto client = Connect();
  SignIn(*client, "dev-1", "OM");
  game->MaintenanceWindow().Schedule(0s, 60s, 0s, "Back soon");
  ASSERT_TRUE(Wait([&] { return client->Of("MM").size() == 1; }));
  const Json screen = Res("MM", {{"remove_after", 60}, {"text", "Back soon"}});
  const std::vector<Refused> cases{
      {"bet", "BTC", {{"coins", "100"}}, {screen}, Refusal::Maintenance},
      {"waiting room", "WR", {{"coins", 100}, {"boardSize", "[7,7]"}}, {screen}, Refusal::Maintenance},
  };
  for (const Refused& c : cases) Expect(*client, c);
  EXPECT_EQ(std::count(desk.calls.begin(), desk.calls.end(), "wait 1"), 0);

  // A socket that lost its session meanwhile is sent to sign in, and "CONFIG" then shows the
  // maintenance screen instead of taking the step.
  auto fresh = Connect();
  Expect(*fresh, {"leaderboard", "LB", Json::array({""}), {Config("SP", true)}, Refusal::NotSignedIn});
}

}  // namespace
}  // namespace server::test
