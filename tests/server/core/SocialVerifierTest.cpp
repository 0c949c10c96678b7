#include "server/core/HttpSocialVerifier.hpp"

#include <gtest/gtest.h>

#include "PortFixture.hpp"

namespace server::test {
namespace {

TEST(VerifierUrl, ReadsHttpAddressesOnly) {
  const auto full = ParseVerifierUrl("http://127.0.0.1:9000/check/token");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->host, "127.0.0.1");
  EXPECT_EQ(full->port, "9000");
  EXPECT_EQ(full->target, "/check/token");
  const auto bare = ParseVerifierUrl("http://verifier");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->port, "80");
  EXPECT_EQ(bare->target, "/");
  // One address per refusal: two other schemes, an empty host, a port with a letter in it, and an
  // empty string.
  for (const char* bad : {"https://x/", "ftp://x", "http://:80/", "http://x:80a/", ""}) EXPECT_FALSE(ParseVerifierUrl(bad)) << bad;
}

struct SocialVerifierTest : PortFixture {
  // The provider's stand-in: valid only for fb-77 with the token "good".
  void StartProvider() {
    provider = std::make_unique<sio::Server>(io);
    provider->OnHttp([this](const sio::Server::Request& request) {
      bodies.push_back(request.body);
      const auto body = nlohmann::json::parse(request.body, nullptr, false);
      const bool valid = request.method == "POST" && body.is_object() && body.value("id", "") == "fb-77" &&
                         body.value("accessToken", "") == "good";
      if (body.value("accessToken", "") == "other-id") return sio::Server::Response{200, "application/json", R"({"valid":true,"id":"fb-1"})"};
      return sio::Server::Response{200, "application/json", valid ? R"({"valid":true,"id":"fb-77"})" : R"({"valid":false})"};
    });
    provider->Listen();
    verifier = std::make_unique<HttpSocialVerifier>(io, base::Url{.host = "127.0.0.1", .port = std::to_string(provider->Port()), .target = "/verify"});
  }
  Json Form(const std::string& token) const {
    return {{"ult", "FB"}, {"sno", "dev"}, {"det", "x"}, {"device", "y"}, {"email", "a@b.c"}, {"name", "Bea"},
            {"gender", "f"}, {"fId", "fb-77"}, {"at", token}};
  }
  std::unique_ptr<sio::Server> provider;
  std::unique_ptr<HttpSocialVerifier> verifier;
  std::vector<std::string> bodies;
};

TEST_F(SocialVerifierTest, OnlyAVerifiedTokenSignsIn) {
  StartProvider();
  Start();
  game->SetSocialVerifier(verifier.get(), false);
  auto client = Connect();
  // "other-id" gets a positive answer for fb-1 while the form claims fb-77, so trusting the
  // "valid" flag without comparing ids would let it in.
  for (const char* token : {"bad", "other-id"}) {
    client->Send("SP", Form(token));
    const std::size_t asked = bodies.size();
    ASSERT_TRUE(Wait([&] { return bodies.size() > asked; }));
    // The provider records a request before it answers, so the refusal may still be on its way
    // when the wait ends.
    Settle(*client);
  }
  EXPECT_TRUE(accounts.signIns.empty());
  client->Send("SP", Form("good"));
  ASSERT_TRUE(Wait([&] { return client->Of("SPR").size() == 1; }));
  ASSERT_EQ(accounts.signIns.size(), 1u);
  EXPECT_EQ(accounts.signIns[0].loginType, "FB");
  for (const std::string& line : logLines) EXPECT_EQ(line.find("good"), std::string::npos) << line;
}

// Every shape a verifier may answer with over HTTP 200: only a literal true with the same id
// signs in, and none of the others may throw (they used to abort the whole server).
TEST_F(SocialVerifierTest, EveryAnswerShapeIsReadWithoutThrowing) {
  std::string answer;
  sio::Server provider(io);
  provider.OnHttp([&](const sio::Server::Request&) { return sio::Server::Response{200, "application/json", answer}; });
  provider.Listen();
  HttpSocialVerifier check(io, base::Url{.host = "127.0.0.1", .port = std::to_string(provider.Port()), .target = "/verify"});
  const std::vector<std::pair<std::string, bool>> cases{
      {R"({"valid":true,"id":"fb-77"})", true},
      {R"({"valid":true,"id":"fb-77","extra":[1,{}]})", true},
      {R"({"valid":"true","id":"fb-77"})", false},
      {R"({"valid":1,"id":"fb-77"})", false},
      {R"({"valid":null,"id":"fb-77"})", false},
      {R"({"valid":[true],"id":"fb-77"})", false},
      {R"({"valid":{},"id":"fb-77"})", false},
      {R"({"valid":false,"id":"fb-77"})", false},
      {R"({"valid":true})", false},
      {R"({"valid":true,"id":77})", false},
      {R"({"valid":true,"id":null})", false},
      {R"({"valid":true,"id":["fb-77"]})", false},
      {R"({"valid":true,"id":"fb-1"})", false},
      {R"({"id":"fb-77"})", false},
      {R"([{"valid":true,"id":"fb-77"}])", false},
      {R"("valid")", false},
      {"true", false},
      {"null", false},
      {"", false},
      {R"({"valid":true,"id":"fb-77")", false},
  };
  for (const auto& [body, expected] : cases) {
    answer = body;
    std::optional<bool> verdict;
    check.Verify("fb-77", "token", [&](bool good) { verdict = good; });
    ASSERT_TRUE(Wait([&] { return verdict.has_value(); })) << body;
    EXPECT_EQ(*verdict, expected) << body;
  }
}

TEST_F(SocialVerifierTest, AnUnreachableVerifierRefuses) {
  Start();
  // A port nobody listens on.
  sio::Server closed(io);
  closed.Listen();
  const std::string port = std::to_string(closed.Port());
  closed.Stop();
  HttpSocialVerifier nowhere(io, base::Url{.host = "127.0.0.1", .port = port, .target = "/"}, std::chrono::seconds(2));
  std::optional<bool> answer;
  nowhere.Verify("fb-77", "good", [&](bool good) { answer = good; });
  ASSERT_TRUE(Wait([&] { return answer.has_value(); }));
  EXPECT_FALSE(*answer);
}

}  // namespace
}  // namespace server::test
