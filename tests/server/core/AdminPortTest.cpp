#include "server/admin/AdminApi.hpp"
#include "server/admin/AdminServer.hpp"

#include <gtest/gtest.h>

#include "PortFixture.hpp"

namespace server::test {
namespace {

TEST(AdminAuth, OnlyTheExactBearerTokenPasses) {
  // The near misses are a token one character short, one too long, a lower-case scheme, a doubled
  // space, another scheme, a bare token and an empty header.
  const std::vector<std::pair<std::string, bool>> cases{
      {"Bearer s3cr3t", true}, {"Bearer s3cr3", false}, {"Bearer s3cr3tX", false}, {"bearer s3cr3t", false},
      {"Bearer  s3cr3t", false}, {"Basic s3cr3t", false}, {"s3cr3t", false}, {"", false},
  };
  for (const auto& [header, pass] : cases) EXPECT_EQ(AdminServer::Authorized(header, "s3cr3t"), pass) << header;
  // With no token configured nobody gets in, not even a header whose token part is equally empty.
  EXPECT_FALSE(AdminServer::Authorized("Bearer ", ""));
}

struct AdminPortTest : PortFixture {
  void StartAdmin() {
    Start();
    deskHandle = &desk;
    // Port 0 lets the system choose a free port, which Call and Command then ask for through
    // admin->Port().
    admin = std::make_unique<AdminServer>(0, "tok", MakeAdminApi(io, *game, accounts, deskHandle),
                                          [this](const std::string& what) { refused += what + ";"; });
    admin->Start();
  }
  ~AdminPortTest() override {
    // Stopped here, while the game, the accounts and the io_context of the base fixture still
    // exist, since the handlers use them. admin is null if a test ends before StartAdmin has made
    // it.
    if (admin) admin->Stop();
  }
  // One admin request from a client thread, the game thread driven meanwhile.
  AdminReply Call(const std::string& token, const std::string& method, const std::string& target,
                  const std::string& body = "") {
    std::optional<AdminReply> reply;
    std::string error;
    std::atomic<bool> finished{false};
    std::thread client([&] {
      auto answer = CallAdmin(admin->Port(), token, method, target, body);
      if (answer) reply = *answer;
      else error = answer.error();
      // Set last, so that reply and error are complete when the waiting thread sees it. The join
      // afterwards makes them readable without a lock.
      finished = true;
    });
    // Waiting here is what runs the game's handlers. If the request were made on this thread, it
    // would block on an answer that nobody is left to produce.
    Wait([&] { return finished.load(); });
    client.join();
    EXPECT_TRUE(reply) << error;
    // A failed call gives a default reply, so the caller's own status check fails too and no empty
    // optional is read.
    return reply.value_or(AdminReply{});
  }

  // `sos-server admin ARGS` against this admin port: its exit code.
  int Command(const std::vector<std::string>& args) {
    // -1 stands for "still running", so this relies on the command never returning -1 itself.
    std::atomic<int> code{-1};
    std::thread client([&] { code = RunAdminCommand(args, admin->Port(), "tok"); });
    Wait([&] { return code.load() != -1; });
    client.join();
    return code;
  }

  MatchDesk* deskHandle = nullptr;
  std::string refused;  // written on the admin thread, read after its request returned
  std::unique_ptr<AdminServer> admin;
};

TEST_F(AdminPortTest, RefusesWithoutTheToken) {
  StartAdmin();
  EXPECT_EQ(Call("", "GET", "/metrics").status, 401u);
  EXPECT_EQ(Call("wrong", "GET", "/metrics").status, 401u);
  EXPECT_EQ(Call("wrong", "POST", "/grant", R"({"user":"1","amount":5,"note":"x"})").status, 401u);
  EXPECT_TRUE(accounts.coins.empty());
  // The callback got method and target for all three refusals, in order. The 404 below comes with
  // a valid token.
  EXPECT_EQ(refused, "GET /metrics;GET /metrics;POST /grant;");
  EXPECT_EQ(Call("tok", "GET", "/nothing").status, 404u);
}

TEST_F(AdminPortTest, ABodyOverTheLimitIsAnswered413AndThePortGoesOn) {
  StartAdmin();
  // 200 * 1024 is 204800 filler characters, plus the JSON around them.
  const std::string huge = "{\"note\":\"" + std::string(200 * 1024, 'x') + "\"}";
  // The wrong token gets 413 as well, not 401: the size is refused before the token decides the
  // answer.
  for (const std::string& token : {std::string("tok"), std::string("wrong")}) {
    const AdminReply reply = Call(token, "POST", "/grant", huge);
    EXPECT_EQ(reply.status, 413u) << token;
  }
  EXPECT_TRUE(accounts.coins.empty());
  EXPECT_EQ(Call("tok", "GET", "/metrics").status, 200u);
}

TEST_F(AdminPortTest, ServesMetricsMaintenanceVersionAndGrants) {
  StartAdmin();
  auto client = Connect();
  const std::string id = SignIn(*client, "dev-1");

  const AdminReply metrics = Call("tok", "GET", "/metrics");
  EXPECT_EQ(metrics.status, 200u);
  EXPECT_NE(metrics.body.find("sos_sockets 1\n"), std::string::npos);
  EXPECT_NE(metrics.body.find("sos_signed_in_users 1\n"), std::string::npos);
  // The 3 comes from FakeDesk::Counters, whose "matches_started" appears on the page with the sos_
  // prefix and the _total suffix.
  EXPECT_NE(metrics.body.find("sos_matches_started_total 3\n"), std::string::npos);

  EXPECT_EQ(Call("tok", "POST", "/maintenance", R"({"startIn":300,"length":60,"notice":30,"text":"Soon"})").status, 200u);
  EXPECT_TRUE(game->MaintenanceWindow().Announced());
  ASSERT_TRUE(Wait([&] { return client->Of("MMN").size() == 1; }));
  // A negative start is refused.
  EXPECT_EQ(Call("tok", "POST", "/maintenance", R"({"startIn":-1,"length":60})").status, 400u);
  EXPECT_EQ(Call("tok", "DELETE", "/maintenance").status, 200u);
  EXPECT_FALSE(game->MaintenanceWindow().Announced());

  EXPECT_EQ(Call("tok", "POST", "/version", R"({"latest":"2.0","minimum":"1.5"})").status, 200u);
  EXPECT_EQ(game->Version().minimum, "1.5");
  // A minimum above the latest version would lock out up-to-date players, so the pair is refused
  // as a whole.
  EXPECT_EQ(Call("tok", "POST", "/version", R"({"latest":"1.8","minimum":"1.9"})").status, 400u);
  EXPECT_EQ(Call("tok", "POST", "/version", R"({"latest":"1.2"})").status, 200u);
  EXPECT_EQ(game->Version().minimum, "1.2");  // a lower latest brings the minimum along
  EXPECT_EQ(Call("tok", "POST", "/version", "not json").status, 400u);

  const AdminReply grant = Call("tok", "POST", "/grant", R"({"user":")" + id + R"(","amount":250,"note":"apology"})");
  EXPECT_EQ(grant.status, 200u);
  ASSERT_TRUE(Wait([&] { return client->Of("UC").size() == 1; }));
  // The fake account opens with 5000, and the grant of 250 makes 5250. The player is told without
  // asking.
  EXPECT_EQ(client->Of("UC")[0], (Json{{"coins", 5250}}));
  EXPECT_EQ(Call("tok", "POST", "/grant", R"({"user":"1","amount":"many","note":"x"})").status, 400u);

  EXPECT_EQ(Call("tok", "GET", "/user?id=" + id).status, 200u);
  EXPECT_EQ(Call("tok", "GET", "/user?id=404").status, 404u);
  EXPECT_EQ(Call("tok", "GET", "/check").status, 200u);
  EXPECT_EQ(Call("tok", "GET", "/matches").body, "{\"ok\":true,\"matches\":[]}\n");
}

TEST_F(AdminPortTest, TheMaintenanceCommandTakesOneTextOrOneForTheNoticeAndOneForTheScreen) {
  StartAdmin();
  auto client = Connect();
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string noticeText, screenText;
  };
  // Exit code 2 marks a command line that cannot be used: a flag without its text, or a missing
  // length. Words after the notice seconds are joined into one text, as "Back" and "soon" show.
  const std::vector<Case> cases{
      {{"maintenance", "300", "60"}, 0, "Maintenance starts in", "Maintenance ends in"},
      {{"maintenance", "300", "60", "30", "Back", "soon"}, 0, "Back soon", "Back soon"},
      {{"maintenance", "300", "60", "30", "--notice-text", "Closing in", "--screen-text", "Open again in"}, 0,
       "Closing in", "Open again in"},
      // One text for both, one of them replaced.
      {{"maintenance", "300", "60", "0", "Upgrade", "--screen-text", "Back in"}, 0, "Upgrade", "Back in"},
      {{"maintenance", "--notice-text", "Soon:", "300", "60"}, 0, "Soon:", "Maintenance ends in"},
      {{"maintenance", "300", "60", "--notice-text"}, 2, "", ""},
      {{"maintenance", "300", "--screen-text", "x"}, 2, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // Every accepted command announces again, so the count before it tells this case's notice from
    // the earlier ones.
    const std::size_t notices = client->Of("MMN").size();
    ASSERT_EQ(Command(c.args), c.code);
    if (c.code != 0) continue;
    const Json window = game->MaintenanceWindow().Describe();
    EXPECT_EQ(window["noticeText"], c.noticeText);
    EXPECT_EQ(window["screenText"], c.screenText);
    ASSERT_TRUE(Wait([&] { return client->Of("MMN").size() == notices + 1; }));
    EXPECT_EQ(client->Of("MMN").back()["text"], c.noticeText);
  }

  // The screen shows its own text, in "MM" and in "CONFIG".
  ASSERT_EQ(Command({"maintenance", "0", "60", "--notice-text", "Soon", "--screen-text", "Back at noon, in"}), 0);
  // A start of 0 skips the announcement and begins at once, so the client gets "MM" with the 60
  // seconds left.
  ASSERT_TRUE(Wait([&] { return client->Of("MM").size() == 1; }));
  EXPECT_EQ(client->Of("MM")[0], (Json{{"remove_after", 60}, {"text", "Back at noon, in"}}));
  client->Send("VC", {{"cv", "1.2"}, {"ne", "SP"}});
  ASSERT_TRUE(Wait([&] { return client->Of("CONFIG").size() == 1; }));
  EXPECT_EQ(client->Of("CONFIG")[0]["MMJSON"]["text"], "Back at noon, in");
  // A text that is no text is refused by the port.
  EXPECT_EQ(Call("tok", "POST", "/maintenance", R"({"startIn":1,"length":60,"screenText":5})").status, 400u);
}

}  // namespace
}  // namespace server::test
