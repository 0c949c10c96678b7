// What one peer can do to the server's log and its life: a request whose handler throws costs that
// request alone, packets dropped unread count against the socket's rate limit, repeated lines fold
// into one per interval, and text a client chose is escaped in every line it reaches.

#include <gtest/gtest.h>

#include <algorithm>

#include "PortFixture.hpp"
#include "RawClient.hpp"
#include "base/Escaped.hpp"

namespace server::test {
namespace {

using namespace std::chrono_literals;

std::size_t CountHolding(const std::vector<std::string>& lines, std::string_view part) {
  return static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; }));
}

struct ServerNetTest : PortFixture {
  // A simulated clock for the rate limit and the log's folding.
  void StartFrozen() {
    Start();
    game->SetClock([this] { return clock; });
  }
  // A bare WebSocket client that has joined the root namespace.
  std::unique_ptr<sio::test::RawClient> Joined() {
    auto raw = std::make_unique<sio::test::RawClient>(io);
    raw->Connect(game->Port());
    EXPECT_TRUE(Wait([&] { return raw->Frames().size() >= 1; }));
    raw->Send("40");
    EXPECT_TRUE(Wait([&] { return raw->Frames().size() >= 2; }));
    return raw;
  }
  std::chrono::steady_clock::time_point clock = std::chrono::steady_clock::now();
};

TEST_F(ServerNetTest, AThrowingRequestCostsThatRequestAloneAndIsLoggedOncePerInterval) {
  StartFrozen();
  auto player = Connect();
  const std::string user = SignIn(*player, "dev-1");
  auto bystander = Connect();
  desk.throwOnMove = true;
  const Json move{{"cellIndex", "[0,0]"}, {"cellType", "S"}};
  for (int i = 0; i < 3; ++i) player->Send("MOU", move);
  Settle(*player);
  EXPECT_FALSE(player->dropped);
  Settle(*bystander);
  const auto errors = LinesAt(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors.back());
  EXPECT_NE(errors[0].find("request MOU on socket"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("type_error"), std::string::npos) << errors[0];
  EXPECT_EQ(game->ServerMetrics().Refusals("MOU", Refusal::BadData), 3u);

  // The next interval's first line reports the ones folded in the last.
  clock += 11s;
  player->Send("MOU", move);
  Settle(*player);
  ASSERT_EQ(LinesAt(LogLevel::Error).size(), 2u);
  EXPECT_NE(LinesAt(LogLevel::Error)[1].find("(2 more like it folded in the last 11 s)"), std::string::npos)
      << LinesAt(LogLevel::Error)[1];

  desk.throwOnMove = false;
  player->Send("MOU", move);
  Settle(*player);
  EXPECT_EQ(desk.calls.back(), "move " + user);

  // Folded since the last line and not yet told: told at the stop.
  desk.throwOnMove = true;
  player->Send("MOU", move);
  Settle(*player);
  EXPECT_EQ(LinesAt(LogLevel::Error).size(), 2u);
  game->Stop();
  EXPECT_EQ(CountHolding(LinesAt(LogLevel::Info), "log lines folded since their last report: request threw 1"), 1u);
}

TEST_F(ServerNetTest, DroppedPacketsCountAgainstTheRateLimitAndTheirLinesFold) {
  StartFrozen();
  auto flood = Joined();
  auto calm = Connect();
  // A number for an event name and a deeply nested argument: packets the codec has dropped unread
  // and now takes (then refused as requests); either way each must cost a token.
  const std::string deep = "42[\"req\"," + std::string(100, '[') + std::string(100, ']') + "]";
  for (int i = 0; i < config.rateBurst + 1; ++i) flood->Send(i % 2 == 0 ? "42[1,\"x\"]" : deep);
  ASSERT_TRUE(Wait([&] { return flood->Closed(); }));
  const Metrics& m = game->ServerMetrics();
  // Each cost a token, as a request does: the burst's worth refused for what they are (dropped
  // unread, or refused as a request should the codec come to take one), the one past it for the
  // rate.
  EXPECT_EQ(m.Refusals("", Refusal::RateLimited), 1u);
  EXPECT_EQ(m.TotalRefusals(), static_cast<std::uint64_t>(config.rateBurst + 1));
  const auto warnings = LinesAt(LogLevel::Warning);
  // At most one line for each reason; the rest folded.
  EXPECT_LE(CountHolding(warnings, "packet dropped"), 1u);
  EXPECT_EQ(CountHolding(warnings, "over the request rate limit"), 1u);
  Settle(*calm);
  EXPECT_FALSE(calm->dropped);

  // Before joining the namespace a dropped packet is no more welcome than any other.
  auto stranger = std::make_unique<sio::test::RawClient>(io);
  stranger->Connect(game->Port());
  ASSERT_TRUE(Wait([&] { return stranger->Frames().size() >= 1; }));
  stranger->Send("42[1,\"x\"]");
  ASSERT_TRUE(Wait([&] { return stranger->Closed(); }));
  EXPECT_LE(CountHolding(LinesAt(LogLevel::Warning), "packet dropped"), 1u);
}

TEST_F(ServerNetTest, TextAClientChoseCannotForgeALogLine) {
  log.SetDebug(true);
  Start();
  auto client = Connect();
  const std::string forged = "NOPE\n2027-01-03T16:00:00Z error forged\r\x1b[2J\t\"\\";
  client->manager.Emit("req", Json{{"en", forged}, {"data", Json::object()}}.dump());
  Settle(*client);
  EXPECT_EQ(CountHolding(logLines, R"(request NOPE\n2027-01-03T16:00:00Z error forged\r\x1b[2J\t\"\\ refused)"), 1u);
  for (const std::string& line : logLines) {
    EXPECT_EQ(line.find_first_of("\n\r\x1b"), std::string::npos) << line;
  }
}

TEST(Escaped, KeepsTextReadableAndControlsInert) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", ""},
      {"plain text 123", "plain text 123"},
      {"a\nb", R"(a\nb)"},
      {"\r\t", R"(\r\t)"},
      {"quote \" and backslash \\", R"(quote \" and backslash \\)"},
      {std::string("nul \0 bell \a esc \x1b del \x7f", 24), R"(nul \x00 bell \x07 esc \x1b del \x7f)"},
      {"\x1f", R"(\x1f)"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},  // UTF-8 stays as it is
      {"\xff\xfe", "\xff\xfe"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(base::Escaped(text), escaped) << text;
}

}  // namespace
}  // namespace server::test
