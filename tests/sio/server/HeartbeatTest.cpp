// The heartbeat our server drives, and how it notices peers that went away.

#include <csignal>

#include <gtest/gtest.h>

#include "RawClient.hpp"
#include "ServerHarness.hpp"

namespace sio::test {
namespace {

// An unanswered ping is sent after 200 ms and given up 400 ms later, about 600 ms into a silent
// connection.
constexpr std::chrono::milliseconds kInterval{200};
constexpr std::chrono::milliseconds kTimeout{400};
// On top of interval + timeout, for a loaded machine.
constexpr std::chrono::milliseconds kMargin{2000};

// Short times let a test watch several heartbeats, or a missed one, in about a second.
ServerOptions Fast() {
  ServerOptions options;
  options.pingInterval = kInterval;
  options.pingTimeout = kTimeout;
  return options;
}

TEST(ServerHeartbeat, OfficialClientStaysConnectedAcrossManyPingIntervals) {
  ServerHarness h(Fast());
  auto peer = h.ConnectNode();
  ASSERT_TRUE(peer->Find("connect"));
  // Six pings take at least 1.2 s, twice the 600 ms window, so the client must have been
  // answering. A disconnect ends the wait too, so a failure shows at once and not at the time
  // limit.
  ASSERT_TRUE(h.RunUntil([&] { return peer->Count("ping") >= 6 || peer->Find("disconnect"); }));
  EXPECT_GE(peer->Count("ping"), 6u);
  EXPECT_FALSE(peer->Find("disconnect"));
  EXPECT_FALSE(h.Last()->disconnectReason);
  // And it still talks.
  peer->Emit("echo", {"alive"});
  ASSERT_TRUE(h.RunUntil([&] { return peer->Count("event") >= 1; }));
}

// SIGKILL leaves the client no chance to say goodbye. The server may learn of it from the closed
// TCP connection or from the missing pong, so both reasons are accepted; the limit is 200 + 400 +
// 2000 = 2600 ms.
TEST(ServerHeartbeat, KilledPeerIsReportedGoneWithinTheHeartbeatWindow) {
  ServerHarness h(Fast());
  auto peer = h.ConnectNode();
  ASSERT_TRUE(peer->Find("connect"));
  SeenSocket* seen = h.Last();
  const auto killed = std::chrono::steady_clock::now();
  peer->Kill(SIGKILL);
  ASSERT_TRUE(h.RunUntil([&] { return seen->disconnectReason.has_value(); }, kInterval + kTimeout + kMargin));
  EXPECT_LE(seen->disconnectedAt - killed, kInterval + kTimeout + kMargin);
  EXPECT_TRUE(*seen->disconnectReason == reason::kTransportClose || *seen->disconnectReason == reason::kPingTimeout)
      << *seen->disconnectReason;
  EXPECT_FALSE(seen->ref.Connected());
  EXPECT_EQ(h.server->SocketCount(), 0u);
}

// AnswerPings() is not called here, so the client stays connected but silent, and the missing pong
// is the only ground for dropping it.
TEST(ServerHeartbeat, ClientThatNeverAnswersPingsIsDroppedForPingTimeout) {
  ServerHarness h(Fast());
  RawClient raw(h.io);
  raw.Connect(h.Port());
  ASSERT_TRUE(h.RunUntil([&] { return raw.Frames().size() >= 1; }));
  raw.Send("40");
  ASSERT_TRUE(h.RunUntil([&] { return raw.Count("2") >= 1; }));
  // Taken when the client has seen the ping, slightly after the server sent it; the check below
  // therefore accepts 350 ms instead of the full 400.
  const auto firstPing = std::chrono::steady_clock::now();
  ASSERT_TRUE(h.Last());
  SeenSocket* seen = h.Last();
  ASSERT_TRUE(h.RunUntil([&] { return seen->disconnectReason.has_value(); }, kInterval + kTimeout + kMargin));
  EXPECT_EQ(*seen->disconnectReason, reason::kPingTimeout);
  // Not before the pong was due.
  EXPECT_GE(seen->disconnectedAt - firstPing, kTimeout - std::chrono::milliseconds(50));
  EXPECT_EQ(raw.Count("2"), 1u) << "no second ping while the first is unanswered";
  ASSERT_TRUE(h.RunUntil([&] { return raw.Closed(); }));
}

TEST(ServerHeartbeat, PongsKeepABareClientAliveAndUnaskedPongsDoNoHarm) {
  ServerHarness h(Fast());
  RawClient raw(h.io);
  // Switched on before connecting, so that not even the first ping can go unanswered.
  raw.AnswerPings(true);
  raw.Connect(h.Port());
  ASSERT_TRUE(h.RunUntil([&] { return raw.Frames().size() >= 1; }));
  raw.Send("40");
  // Pongs nobody asked for are ignored: neither an error nor a reason to ping later.
  for (int i = 0; i < 20; ++i) raw.Send("3");
  // The fourth ping comes only if the earlier ones were answered, since an unanswered ping holds
  // back the next. Closing also ends the wait, to fail early.
  ASSERT_TRUE(h.RunUntil([&] { return raw.Count("2") >= 4 || raw.Closed(); }));
  EXPECT_FALSE(raw.Closed());
  ASSERT_TRUE(h.Last());
  EXPECT_FALSE(h.Last()->disconnectReason);
}

}  // namespace
}  // namespace sio::test
