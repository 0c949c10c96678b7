// What one client address can hold of the public port: sockets that never sign in are closed at
// the deadline, new accounts are limited per address, and the socket caps refuse upgrades with
// 503 while GET / and the signed-in players go on. Simulated time throughout.
#include <gtest/gtest.h>

#include "PortFixture.hpp"

namespace server::test {
namespace {

using namespace std::chrono_literals;

struct SessionLimitsTest : PortFixture {
  std::size_t LinesWith(std::string_view text) const {
    return static_cast<std::size_t>(std::count_if(logLines.begin(), logLines.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    }));
  }
};

TEST_F(SessionLimitsTest, ASocketThatDoesNotSignInWithinTheDeadlineIsClosed) {
  config.signIn = 30s;
  Start();
  auto idle = Connect();
  auto idleToo = Connect();
  auto player = Connect();
  SignIn(*player, "dev-1");
  // Asking for the version is not signing in.
  Settle(*idle);

  timers.Advance(29s);
  Settle(*player);
  EXPECT_FALSE(idle->dropped);
  timers.Advance(1s);
  ASSERT_TRUE(Wait([&] { return idle->dropped && idleToo->dropped; }));
  Settle(*player);
  EXPECT_FALSE(player->dropped);
  EXPECT_EQ(game->Snapshot().sockets, 1u);
  EXPECT_NE(game->ServerMetrics().Render(game->Snapshot()).find("sos_dropped_sockets_total{reason=\"sign_in_deadline\"} 2"),
            std::string::npos);
  // One line for both.
  EXPECT_EQ(LinesWith("closed for not signing in"), 1u);

  // Much later the signed-in player is still there.
  timers.Advance(10min);
  Settle(*player);
  EXPECT_FALSE(player->dropped);
}

TEST_F(SessionLimitsTest, ClientsWaitingOnTheMaintenanceScreenAreNotClosed) {
  config.signIn = 30s;
  config.newAccountsPerAddress = 1;
  Start();
  auto first = Connect();
  SignIn(*first, "dev-1");
  // Refused a new account: the client waits on the screen it was given.
  auto refused = Connect();
  refused->Send("SP", {{"ult", "Guest"}, {"sno", "dev-2"}, {"un", "Bo"}, {"pp", "2"}});
  ASSERT_TRUE(Wait([&] { return refused->Of("MM").size() == 1; }));
  // During maintenance "CONFIG" names no sign-in: clients wait for its end.
  game->MaintenanceWindow().Schedule(0s, 120s, 0s, "Upgrade");
  auto waiting = Connect();
  Settle(*waiting);
  EXPECT_EQ(waiting->Of("CONFIG")[0]["MM"], true);
  timers.Advance(90s);
  Settle(*waiting);
  Settle(*refused);
  EXPECT_FALSE(waiting->dropped);
  EXPECT_FALSE(refused->dropped);
  // Once the maintenance is over, the deadline holds again.
  timers.Advance(60s);
  ASSERT_TRUE(Wait([&] { return waiting->dropped; }));
  Settle(*refused);
  EXPECT_FALSE(refused->dropped);
}

TEST_F(SessionLimitsTest, NewAccountsPerAddressAreLimitedAndExistingOnesStillSignIn) {
  config.newAccountsPerAddress = 2;
  config.newAccountWindow = 3600s;
  auto now = std::chrono::steady_clock::now();
  Start();
  game->SetClock([&now] { return now; });
  auto client = Connect();
  const std::string ann = SignIn(*client, "dev-ann");
  now += 600s;
  SignIn(*client, "dev-bo");

  // The third new device of this address gets the maintenance screen with the wait, not an
  // account, and no silence.
  client->Send("SP", {{"ult", "Guest"}, {"sno", "dev-cy"}, {"un", "Cy"}, {"pp", "2"}});
  ASSERT_TRUE(Wait([&] { return client->Of("MM").size() == 1; }));
  const Json screen = client->Of("MM")[0];
  EXPECT_EQ(screen, (Json{{"remove_after", 3000}, {"text", "Too many new accounts from your network. Try again in "}}));
  EXPECT_EQ(accounts.ids.count("Guest/dev-cy"), 0u);
  EXPECT_EQ(game->ServerMetrics().Refusals("SP", Refusal::NewAccountLimit), 1u);
  // "OM" signs in the same way.
  client->Send("OM", {{"ult", "Guest"}, {"sno", "dev-cy"}, {"un", "Cy"}, {"pp", "2"}});
  ASSERT_TRUE(Wait([&] { return client->Of("MM").size() == 2; }));

  // An existing account is never refused.
  EXPECT_EQ(SignIn(*client, "dev-ann"), ann);
  EXPECT_EQ(SignIn(*client, "dev-ann", "OM"), ann);

  // Two refusals, one line.
  EXPECT_EQ(LinesWith("refused past 2 per 3600 s"), 1u);

  // Once the first account is an hour old, one more may be made.
  now += 3000s;
  EXPECT_FALSE(SignIn(*client, "dev-cy").empty());
  client->Send("SP", {{"ult", "Guest"}, {"sno", "dev-di"}, {"un", "Di"}, {"pp", "2"}});
  ASSERT_TRUE(Wait([&] { return client->Of("MM").size() == 3; }));
  EXPECT_EQ(client->Of("MM")[2]["remove_after"], 600);
  // The next line counts the one folded in before it.
  EXPECT_EQ(LinesWith("2 new accounts refused"), 1u);
}

TEST_F(SessionLimitsTest, SignInsAtOnceFromOneAddressMakeNoMoreThanTheLimit) {
  config.newAccountsPerAddress = 2;
  Start();
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < 4; ++i) clients.push_back(Connect());
  // All four are with the store at once.
  for (int i = 0; i < 4; ++i) {
    clients[static_cast<std::size_t>(i)]->Send(
        "SP", {{"ult", "Guest"}, {"sno", "dev-" + std::to_string(i)}, {"un", "Ann"}, {"pp", "3"}});
  }
  auto answered = [&] {
    std::size_t n = 0;
    for (const auto& c : clients) n += c->Of("SPR").size() + c->Of("MM").size();
    return n;
  };
  ASSERT_TRUE(Wait([&] { return answered() == 4; }));
  std::size_t records = 0;
  for (const auto& c : clients) records += c->Of("SPR").size();
  EXPECT_EQ(records, 2u);
  EXPECT_EQ(accounts.ids.size(), 2u);
}

TEST_F(SessionLimitsTest, PastThePerAddressCapUpgradesAreRefusedCountedAndGetRootStillAnswers) {
  config.maxSocketsPerAddress = 2;
  Start();
  auto first = Connect();
  auto second = Connect();
  SignIn(*first, "dev-1");
  Client refused(io, Url());
  ASSERT_TRUE(Wait([&] { return refused.manager.State() == sio::ConnectionState::Closed; }));
  EXPECT_EQ(game->Snapshot().refusedAtAddressCap, 1u);
  EXPECT_NE(game->ServerMetrics().Render(game->Snapshot()).find("sos_upgrades_refused_total{cap=\"address\"} 1\n"),
            std::string::npos);
  const auto root = HttpGet("/");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->body, "true");
  // The signed-in player plays on.
  first->Send("LB", Json::array({""}));
  ASSERT_TRUE(Wait([&] { return first->Of("LBR").size() == 1; }));
}

}  // namespace
}  // namespace server::test
