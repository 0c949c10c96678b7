/*
 * Tests the game server through real client connections and HTTP requests, with in-memory accounts
 * and match desk behind it. A test changes config before Start, connects clients, sends requests
 * and waits for the answers to collect in each client. To show that something was not answered, it
 * calls Settle, whose own version check makes a round trip, and then counts. Settle's "VCR" and
 * "CONFIG" therefore appear in some of the totals. Clock and timers can be replaced, so limits and
 * latencies are checked without real waiting.
 */
#include <gtest/gtest.h>

#include "PortFixture.hpp"
#include "server/admin/AdminClient.hpp"

namespace server::test {
namespace {

using namespace std::chrono_literals;

struct GameServerTest : PortFixture {};

TEST_F(GameServerTest, HttpRootAnswersTrueAndOtherPathsAreNotFound) {
  Start();
  const auto root = HttpGet("/");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->status, 200u);
  EXPECT_EQ(root->body, "true");
  const auto other = HttpGet("/nothing");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 404u);
}

TEST_F(GameServerTest, BadRequestsAreIgnoredCountedAndHarmNobody) {
  Start();
  auto bad = Connect();
  auto bystander = Connect();
  // Each entry is the argument list of one "req" message. They go from no argument, through wrong
  // types and broken JSON, to well-formed requests with unusable data and a text over the size
  // limit.
  const std::vector<sio::Manager::Args> junk{
      {},
      {Json(1)},
      {Json{{"en", "VC"}}},
      {Json("not json")},
      {Json("[]")},
      {Json(R"({"data":{}})")},
      {Json(R"({"en":"NOPE","data":{}})")},
      {Json(R"({"en":"SP","data":[1]})")},
      {Json(R"({"en":"SP","data":{"ult":"Robot","sno":"x"}})")},
      {Json(R"({"en":"SP","data":{"ult":"Guest","sno":5}})")},
      {Json(R"({"en":"SP","data":{"ult":"Guest","sno":")" + std::string(129, 'd') + R"("}})")},  // longer than a device id
      {Json(R"({"en":"LB","data":[""]})")},  // not signed in
      {Json(std::string(17000, 'x'))},
  };
  for (const auto& args : junk) bad->manager.Emit("req", args);
  // A message under another name than "req" counts as an unknown event.
  bad->manager.Emit("other", sio::Manager::Args{Json("x")});
  Settle(*bad);

  EXPECT_FALSE(bad->dropped);
  // The "LB" before sign-in is told to sign in; then the two answers of the closing "VC". What
  // does not say which request it is gets nothing.
  ASSERT_EQ(bad->got.size(), 3u) << Json(bad->got).dump();
  EXPECT_EQ(bad->got[0]["en"], "CONFIG");
  EXPECT_TRUE(bystander->got.empty());
  const Metrics& m = game->ServerMetrics();
  // The counts add up to 14, the 13 entries above and the "other" message. No argument, the number
  // and the object are NotText; "not json" and "[]" are NotJson; "NOPE" and "other" are
  // UnknownEvent; the four "SP" forms are BadData.
  EXPECT_EQ(m.Refusals("", Refusal::NotText), 3u);
  EXPECT_EQ(m.Refusals("", Refusal::NotJson), 2u);
  EXPECT_EQ(m.Refusals("", Refusal::NoEvent), 1u);
  EXPECT_EQ(m.Refusals("", Refusal::UnknownEvent), 2u);
  EXPECT_EQ(m.Refusals("SP", Refusal::BadData), 4u);
  EXPECT_EQ(m.Refusals("LB", Refusal::NotSignedIn), 1u);
  EXPECT_EQ(m.Refusals("", Refusal::Oversize), 1u);
  // The four bad sign-in forms were stopped before they reached the account service.
  EXPECT_TRUE(accounts.signIns.empty());

  // Still fully usable.
  EXPECT_FALSE(SignIn(*bad, "dev-1").empty());
}

// The configured size is the limit of the request's text: exactly that is read, one byte more is not.
TEST_F(GameServerTest, ARequestOfTheConfiguredSizeIsReadAndOneByteMoreIsRefused) {
  // Has to be set before Start.
  config.maxPayload = 512;
  Start();
  auto client = Connect();
  // Pads a valid request to exactly size bytes. Head and tail take 45 and 3, so 512 needs 464
  // filler characters. A size below 48 would wrap around in the unsigned subtraction.
  auto versionCheck = [](std::size_t size) {
    const std::string head = R"({"en":"VC","data":{"cv":"1.2","ne":"","pad":")";
    const std::string tail = R"("}})";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
  };
  client->manager.Emit("req", versionCheck(512));
  ASSERT_TRUE(Wait([&] { return client->Of("VCR").size() == 1; })) << "a request of exactly the limit went unanswered";
  client->manager.Emit("req", versionCheck(513));
  Settle(*client);
  // One answer is for the 512-byte request and one for Settle's own version check. A third would
  // belong to the request of 513 bytes.
  EXPECT_EQ(client->Of("VCR").size(), 2u) << "the request one byte over the limit was answered";
  EXPECT_EQ(game->ServerMetrics().Refusals("", Refusal::Oversize), 1u);
  EXPECT_FALSE(client->dropped);
}

TEST_F(GameServerTest, VersionCheckFollowsThePolicyAndEchoesTheTag) {
  Start();
  auto client = Connect();
  // The columns are the client's version, whether an update is offered (UPV) and whether it is
  // forced (FU). The results fit a latest version of 1.2 and a minimum of 1.0: 1.1.5 lies between
  // and may go on, while an unreadable version is treated like one that is too old.
  const std::vector<std::tuple<std::string, bool, bool>> cases{
      {"0.9", true, true}, {"1.0", true, false}, {"1.1.5", true, false}, {"1.2", false, false},
      {"2.0", false, false}, {"garbage", true, true},
  };
  for (const auto& [cv, upv, fu] : cases) {
    // Emptied for each case, so that index 0 below is this case's answer.
    client->got.clear();
    client->Send("VC", {{"cv", cv}, {"ne", "OM"}});
    ASSERT_TRUE(Wait([&] { return client->Of("CONFIG").size() == 1; })) << cv;
    EXPECT_EQ(client->Of("VCR")[0], (Json{{"UPV", upv}, {"FU", fu}})) << cv;
    const Json config = client->Of("CONFIG")[0];
    // The whole object is compared, so this also shows that MMJSON is left out when no maintenance
    // is planned.
    EXPECT_EQ(config, (Json{{"URL", "https://example.org/sos"}, {"COLLECT_COINS", 100}, {"MM", false},
                            {"MMN", false}, {"ne", "OM"}}))
        << cv;
  }
}

TEST_F(GameServerTest, ConfigCarriesTheMaintenanceRecord) {
  Start();
  auto client = Connect();
  // Starts in 120 seconds and lasts 60, with the announcement due at once.
  game->MaintenanceWindow().Schedule(120s, 60s, 0s, "Upgrade");
  ASSERT_TRUE(Wait([&] { return client->Of("MMN").size() == 1; }));
  client->Send("VC", {{"cv", "1.2"}, {"ne", "SP"}});
  ASSERT_TRUE(Wait([&] { return client->Of("CONFIG").size() == 1; }));
  Json config = client->Of("CONFIG")[0];
  EXPECT_EQ(config["MMN"], true);
  EXPECT_EQ(config["MM"], false);
  // Both times count from now: the end is 120 + 60 = 180 seconds away.
  EXPECT_EQ(config["MMJSON"], (Json{{"start_after", 120}, {"remove_after", 180}, {"text", "Upgrade"}}));

  // Moves the replaced timers to the start of the window without waiting.
  timers.Advance(120s);
  ASSERT_TRUE(Wait([&] { return client->Of("MM").size() == 1; }));
  // The desk is closed to new matches when maintenance begins.
  EXPECT_EQ(desk.calls.back(), "closed");
  client->Send("VC", {{"cv", "1.2"}, {"ne", "SP"}});
  ASSERT_TRUE(Wait([&] { return client->Of("CONFIG").size() == 2; }));
  config = client->Of("CONFIG")[1];
  EXPECT_EQ(config["MM"], true);
  EXPECT_EQ(config["MMN"], false);
  // start_after is gone once the window is open, and remove_after is down to the length of 60.
  EXPECT_EQ(config["MMJSON"], (Json{{"remove_after", 60}, {"text", "Upgrade"}}));
}

TEST_F(GameServerTest, ANewSignInMovesTheUserToTheNewSocket) {
  Start();
  auto first = Connect();
  auto second = Connect();
  const std::string id = SignIn(*first, "dev-1");
  // The same device signs in to the same account, so the user count below stays 1.
  EXPECT_EQ(SignIn(*second, "dev-1"), id);
  EXPECT_EQ(game->Snapshot().signedInUsers, 1u);

  game->SendToUser(id, "UC", {{"coins", 1}});
  ASSERT_TRUE(Wait([&] { return second->Of("UC").size() == 1; }));
  EXPECT_TRUE(first->Of("UC").empty());

  // The old socket is signed out: what needs a user is refused there.
  first->Send("LB", Json::array({""}));
  Settle(*first);
  EXPECT_TRUE(first->Of("LBR").empty());
  EXPECT_EQ(game->ServerMetrics().Refusals("LB", Refusal::NotSignedIn), 1u);

  // Its disconnect is not the user's; the new socket's is.
  first->manager.Close();
  // A round trip on the second socket gives the server time to handle the first one's close before
  // the absence of a "gone" entry is checked.
  second->Send("HOME", Json::array({nullptr}));
  Settle(*second);
  EXPECT_EQ(std::count(desk.calls.begin(), desk.calls.end(), "gone " + id), 0);
  second->manager.Close();
  // The desk hears of the departure once, from the socket that owned the user last.
  ASSERT_TRUE(Wait([&] { return std::count(desk.calls.begin(), desk.calls.end(), "gone " + id) == 1; }));
}

TEST_F(GameServerTest, ServicesAnswerTheSignedInUser) {
  Start();
  auto client = Connect();
  const std::string id = SignIn(*client, "dev-1", "OM");
  // Set to 300 so that a bet of 500 is too high and one of 100 is covered.
  accounts.coins[id] = 300;

  // An amount sent as text is read as a number: this one fails for lack of coins, not as bad data.
  client->Send("BTC", {{"coins", "500"}});
  ASSERT_TRUE(Wait([&] { return client->Of("OUC").size() == 1; }));
  client->Send("BTC", {{"coins", 100}});
  ASSERT_TRUE(Wait([&] { return client->Of("BTCR").size() == 1; }));
  client->Send("BTC", {{"coins", "250"}});  // not a room
  // Not read as 100. Together with the 250 above it makes the two BadData refusals counted below.
  client->Send("BTC", {{"coins", "1e2"}});
  client->Send("WR", {{"coins", 100}, {"boardSize", "[7,7]"}});
  client->Send("MOU", {{"cellIndex", "[3,4]"}, {"cellType", "S"}});
  client->Send("BL", Json::array({""}));
  client->Send("DUP", {{"UserId", id}});
  client->Send("DUP", {{"UserId", id}});  // two profiles asked for at once: both answered
  client->Send("DUP", {{"UserId", "999"}});  // unknown: a blank profile
  client->Send("DUP", {{"UserId", std::stoi(id)}});  // not an id text: a blank profile
  client->Send("VD", Json::array({nullptr}));
  client->Send("LB", Json::array({""}));
  ASSERT_TRUE(Wait([&] { return client->Of("LBR").size() == 1 && client->Of("VDR").size() == 1; }));
  // A double tap is paid once, and answered once while the first claim is under way.
  client->Send("CC", Json::array({""}));
  client->Send("CC", Json::array({""}));
  ASSERT_TRUE(Wait([&] { return client->Of("UC").size() == 1; }));
  client->Send("CC", Json::array({""}));  // paid once a day
  // Whether the second tap arrives while the first claim is under way depends on timing. If it
  // does, it is refused as Busy without an answer, leaving 2 "CCR" and 1 AlreadyClaimed; if not,
  // there are 3 and 2.
  const std::uint64_t overlapped = game->ServerMetrics().Refusals("CC", Refusal::Busy);
  ASSERT_TRUE(Wait([&] { return client->Of("CCR").size() == 3 - overlapped && client->Of("DUPR").size() == 4; }));
  Settle(*client);

  // The refused bets left no trace, and what reached the desk came in the order it was sent.
  const std::vector<std::string> expected{"bet " + id + " 100", "wait " + id, "move " + id, "leave " + id};
  EXPECT_EQ(desk.calls, expected);
  const std::vector<Json> profiles = client->Of("DUPR");
  ASSERT_EQ(profiles.size(), 4u);
  // The other two of the four answers are the blank profiles, which are also the two "DUP"
  // refusals counted as BadData.
  EXPECT_EQ(std::count(profiles.begin(), profiles.end(), Json{{"userInfo", {{"_id", id}}}}), 2);
  // The claims after the first are answered, and pay nothing.
  EXPECT_EQ(client->Of("UC").size(), 1u);
  // 300 plus the bonus of 100. The accepted bet took nothing from the balance at this point.
  EXPECT_EQ(client->Of("UC")[0], (Json{{"coins", 400}}));
  EXPECT_EQ(game->ServerMetrics().Refusals("BTC", Refusal::BadData), 2u);
  EXPECT_EQ(game->ServerMetrics().Refusals("DUP", Refusal::BadData), 2u);
  EXPECT_EQ(game->ServerMetrics().Refusals("BTC", Refusal::ShortOfCoins), 1u);
  EXPECT_EQ(game->ServerMetrics().Refusals("CC", Refusal::AlreadyClaimed), 2 - overlapped);
}

TEST_F(GameServerTest, SocialSignInNeedsAVerifierOrTrust) {
  const Json form{{"ult", "FB"}, {"sno", "dev"}, {"det", "x"}, {"device", "y"}, {"email", "a@b.c"},
                  {"name", "Bea"}, {"gender", "f"}, {"fId", "fb-77"}, {"at", "TOKEN-SHOULD-NOT-BE-LOGGED"}};
  Start();
  auto client = Connect();
  client->Send("SP", form);
  // With neither a verifier nor trust, the form gets no "SPR" and does not reach the accounts.
  Settle(*client);
  EXPECT_TRUE(client->Of("SPR").empty());
  EXPECT_TRUE(accounts.signIns.empty());

  // No verifier, but social logins are now trusted as sent, so the same form passes.
  game->SetSocialVerifier(nullptr, true);
  client->Send("SP", form);
  ASSERT_TRUE(Wait([&] { return client->Of("SPR").size() == 1; }));
  ASSERT_EQ(accounts.signIns.size(), 1u);
  // The account is keyed by the social id in fId, not by the device id in sno.
  EXPECT_EQ(accounts.signIns[0].loginKey, "fb-77");
  EXPECT_EQ(accounts.signIns[0].name, "Bea");
  // Covers the refused and the accepted attempt, as both sent the access token.
  for (const std::string& line : logLines) EXPECT_EQ(line.find("TOKEN"), std::string::npos) << line;
}

TEST_F(GameServerTest, RateLimitDropsTheAbuserOnly) {
  // A clock that stands still refills no allowance, which makes the number of requests let through
  // exact.
  const auto frozen = std::chrono::steady_clock::now();
  Start();
  game->SetClock([frozen] { return frozen; });
  auto abuser = Connect();
  auto calm = Connect();
  // One more than the 40 allowed: the first 40 are answered and the 41st costs the socket its
  // connection.
  for (int i = 0; i < 41; ++i) abuser->Send("VC", {{"cv", "1.2"}, {"ne", ""}});
  ASSERT_TRUE(Wait([&] { return abuser->dropped; }));
  EXPECT_EQ(abuser->Of("VCR").size(), 40u);
  EXPECT_EQ(game->ServerMetrics().Refusals("", Refusal::RateLimited), 1u);
  Settle(*calm);
  EXPECT_FALSE(calm->dropped);
}

TEST_F(GameServerTest, AnAbuserGetsTheAnswersItIsOwedBeforeItIsDropped) {
  const auto frozen = std::chrono::steady_clock::now();
  // Raised far above the number of requests sent, or the store-read budget would refuse some of
  // them first and spoil the count.
  config.userReadBurst = 1000;  // the socket's own limit is what this is about
  Start();
  game->SetClock([frozen] { return frozen; });
  auto abuser = Connect();
  SignIn(*abuser, "flood");  // one of the 40
  for (int i = 0; i < 120; ++i) abuser->Send("LB", Json::array({""}));
  ASSERT_TRUE(Wait([&] { return abuser->dropped; }));
  // 40 less the sign-in leaves 39. Their answers come from the account service later than the
  // requests, so dropping the socket at once would have lost some.
  EXPECT_EQ(abuser->Of("LBR").size(), 39u);
  EXPECT_EQ(game->Snapshot().sockets, 0u);
}

TEST_F(GameServerTest, StoreReadsPastTheUsersOrTheAddressesBudgetAreRefusedCountedAndCostNoSocket) {
  auto now = std::chrono::steady_clock::now();
  config.userReadBurst = 3;
  config.userReadsPerSecond = 1;
  config.addressReadBurst = 5;  // both test clients connect from 127.0.0.1
  config.addressReadsPerSecond = 2;
  Start();
  // Holds now by reference, so the test moves the server's clock by changing the variable.
  game->SetClock([&now] { return now; });
  auto ann = Connect();
  auto bob = Connect();
  const std::string annId = SignIn(*ann, "dev-ann");
  SignIn(*bob, "dev-bob");
  // Ann's first: the two sockets' requests would otherwise reach the server in either order.
  for (int i = 0; i < 5; ++i) ann->Send("LB", Json::array({""}));
  // Ann's five reads are done with before bob starts: three pass, which empties her budget of 3
  // and takes 3 of the address's 5.
  Settle(*ann);
  // Bob may read 3 by his own budget, but the address has 2 left, so the third goes over.
  for (int i = 0; i < 3; ++i) bob->Send("DUP", {{"UserId", annId}});
  ASSERT_TRUE(Wait([&] { return ann->Of("LBR").size() == 3 && bob->Of("DUPR").size() == 3; }));
  Settle(*ann);
  Settle(*bob);
  EXPECT_EQ(ann->Of("LBR").size(), 3u) << "ann's own budget";
  // What ann left of the address's: two profiles, then the answer of a profile the store could
  // not read.
  const std::vector<Json> profiles = bob->Of("DUPR");
  EXPECT_EQ(profiles[1], profiles[0]);
  EXPECT_NE(profiles[2], profiles[0]);
  // The refused profile is still answered, with the id asked for, so the client is not left
  // waiting.
  EXPECT_EQ(profiles[2]["userInfo"]["_id"], annId);
  const Metrics& m = game->ServerMetrics();
  EXPECT_EQ(m.Refusals("LB", Refusal::OverBudget), 2u);
  EXPECT_EQ(m.Refusals("DUP", Refusal::OverBudget), 1u);
  EXPECT_EQ(m.Refusals("DUP", Refusal::BadData), 0u) << "counted once, as over the budget";
  EXPECT_FALSE(ann->dropped);
  EXPECT_FALSE(bob->dropped);
  // Neither a bet nor the daily bonus is a budgeted read.
  bob->Send("CC", Json::array({""}));
  ASSERT_TRUE(Wait([&] { return bob->Of("CCR").size() == 1; }));

  now += std::chrono::seconds(1);  // the address refills 2, ann 1
  ann->Send("LB", Json::array({""}));
  ann->Send("LB", Json::array({""}));
  ASSERT_TRUE(Wait([&] { return ann->Of("LBR").size() == 4; }));
  Settle(*ann);
  // Of the two new requests one is answered. The address had 2 to give, so it was ann's own refill
  // of 1 that stopped the second.
  EXPECT_EQ(ann->Of("LBR").size(), 4u);
  EXPECT_EQ(m.Refusals("LB", Refusal::OverBudget), 3u);
}

TEST_F(GameServerTest, MovesTheRefereeTakesDoNotCountAgainstTheRateLimit) {
  const auto frozen = std::chrono::steady_clock::now();
  Start();
  game->SetClock([frozen] { return frozen; });
  auto player = Connect();
  SignIn(*player, "fast");
  // Well above the 40 that other requests are allowed while the clock stands still.
  for (int i = 0; i < 100; ++i) player->Send("MOU", {{"cellIndex", "[0,0]"}, {"cellType", "S"}});
  Settle(*player);
  EXPECT_FALSE(player->dropped);
  // All 100 reached the desk, so none was quietly discarded either.
  EXPECT_EQ(std::count_if(desk.calls.begin(), desk.calls.end(), [](const std::string& c) { return c.starts_with("move"); }), 100);
}

TEST_F(GameServerTest, EachPlayersMoveLatencyEndsWithTheResultSentToThatPlayer) {
  auto now = std::chrono::steady_clock::now();
  Start();
  game->SetClock([&now] { return now; });
  auto ann = Connect();
  auto bob = Connect();
  const std::string annId = SignIn(*ann, "ann");
  const std::string bobId = SignIn(*bob, "bob");
  // Two matches at once, or one refereed on another node whose answer comes later.
  ann->Send("MOU", {{"cellIndex", "[0,0]"}, {"cellType", "S"}});
  // Makes sure the server has stamped ann's move before the clock goes on. Without it the measured
  // times would depend on when the message arrived.
  Settle(*ann);
  now += 10ms;
  bob->Send("MOU", {{"cellIndex", "[1,1]"}, {"cellType", "O"}});
  Settle(*bob);
  now += 20ms;
  // Bob moved at 10 ms and gets his result at 30 ms, which makes 20. Ann moved at 0 and gets hers
  // at 40 ms. Results come back in the other order than the moves, so a single shared start time
  // would give wrong values.
  game->SendToUser(bobId, "MOUR", Json::object());
  now += 10ms;
  game->SendToUser(annId, "MOUR", Json::object());
  // The opponent's copy of a result closes nothing.
  game->SendToUser(annId, "MOUR", Json::object());
  const std::string page = game->ServerMetrics().Render(game->Snapshot());
  EXPECT_NE(page.find("sos_move_latency_seconds_count 2\n"), std::string::npos) << page;
  EXPECT_NE(page.find("sos_move_latency_seconds_bucket{le=\"0.01\"} 0\n"), std::string::npos) << page;  // bob: 20 ms
  EXPECT_NE(page.find("sos_move_latency_seconds_bucket{le=\"0.025\"} 1\n"), std::string::npos) << page;  // ann: 40 ms
  // Buckets are cumulative: the one for 25 ms holds bob's 20, and this one holds both.
  EXPECT_NE(page.find("sos_move_latency_seconds_bucket{le=\"0.05\"} 2\n"), std::string::npos) << page;
}

TEST_F(GameServerTest, AdCallbackPaysAndPushesToTheViewer) {
  Start();
  auto client = Connect();
  const std::string id = SignIn(*client, "dev-1");
  auto request = [&](const std::string& target) { return HttpGet(target); };
  // Without event and signature the request is incomplete and gets 400, before the account service
  // could answer 403.
  auto missing = request("/adcallback?user=" + id);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 400u);
  // The same event e1 is paid just below, so a forged call must not mark it as used.
  auto forged = request("/adcallback?user=" + id + "&event=e1&sig=bad");
  ASSERT_TRUE(forged);
  EXPECT_EQ(forged->status, 403u);
  auto paid = request("/adcallback?user=" + id + "&event=e1&sig=good");
  ASSERT_TRUE(paid);
  EXPECT_EQ(paid->status, 200u);
  EXPECT_EQ(paid->body, "ok");
  // The balance comes first, so the reward panel that "SVDR" opens shows the new one.
  ASSERT_TRUE(Wait([&] { return client->Of("SVDR").size() == 1; }));
  ASSERT_EQ(client->Of("UC").size(), 1u);
  // 5000 at sign-in plus 50 for the viewed ad.
  EXPECT_EQ(client->Of("UC")[0], (Json{{"coins", 5050}}));
  EXPECT_LT(client->IndexOf("UC"), client->IndexOf("SVDR"));

  auto replay = request("/adcallback?user=" + id + "&event=e1&sig=good");
  ASSERT_TRUE(replay);
  // The sender of a repeated callback is told 200 as before, while the viewer gets no second
  // reward message.
  EXPECT_EQ(replay->status, 200u);
  // Gives a wrongly sent second "SVDR" time to arrive before the count.
  Settle(*client);
  EXPECT_EQ(client->Of("SVDR").size(), 1u);
}

}  // namespace
}  // namespace server::test
