// Our client against the official server: heartbeat, losing the peer, disconnects from either
// side, closing and destroying at awkward moments, reconnection.
#include <signal.h>

#include <boost/asio/ip/tcp.hpp>

#include "ClientFixture.hpp"

namespace sio::test {
namespace {

namespace asio = boost::asio;

// Together these give a silence limit of 600 ms, short enough for a test to wait for a real
// timeout.
constexpr int kPingInterval = 200;
constexpr int kPingTimeout = 400;

class Lifecycle : public ClientFixture {
 protected:
  void StartShortPings(Json extra = Json::object()) {
    // The ping values are written after the caller's settings are copied in, so they replace the
    // same keys in `extra`.
    extra["pingInterval"] = kPingInterval;
    extra["pingTimeout"] = kPingTimeout;
    StartPeer(extra);
  }
};

TEST_F(Lifecycle, HeartbeatKeepsTheConnectionOpenAcrossManyIntervals) {
  StartShortPings({{"heartbeats", true}});
  Connect();
  // The server counts our pongs; eight of them span eight ping intervals.
  ASSERT_TRUE(Until([&] {
    const auto* beat = rec_.Last("heartbeat");
    // Eight pongs take about 1.6 s, well past the 600 ms limit. A client that did not restart its
    // deadline on each ping would have dropped the link before then. The disconnect condition ends
    // the wait early in that case, and the checks below report it.
    return (beat && beat->args.at(0).get<int>() >= 8) || !rec_.disconnects.empty();
  }));
  EXPECT_TRUE(rec_.disconnects.empty());
  EXPECT_EQ(client_->State(), ConnectionState::Open);
  EXPECT_FALSE(peer_->HasLine("disconnect ping timeout"));
  EXPECT_NE(Ask("echo", {Json("alive")}, "echo"), nullptr);
}

TEST_F(Lifecycle, AFrozenPeerIsDetectedAsPingTimeoutWithinTheHeartbeatDeadline) {
  StartShortPings();
  Connect();
  peer_->Signal(SIGSTOP);  // the TCP connection stays up; nothing arrives any more
  const auto stopped = std::chrono::steady_clock::now();
  ASSERT_TRUE(Until([&] { return !rec_.disconnects.empty(); }));
  const auto took = std::chrono::steady_clock::now() - stopped;
  // This stores the measured time in the test's XML report, where a slow machine can be told from
  // a broken timer.
  RecordProperty("detected_after_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  EXPECT_EQ(rec_.disconnects, std::vector<std::string>{"ping timeout"});
  // At most one interval plus the timeout since the last ping, with slack for a busy machine.
  EXPECT_LT(took, std::chrono::milliseconds(kPingInterval + kPingTimeout + 2000));
  EXPECT_EQ(client_->State(), ConnectionState::Closed);
  // The socket id belongs to one connection, so it must be gone once that connection is lost.
  EXPECT_TRUE(client_->Id().empty());
}

TEST_F(Lifecycle, AKilledPeerIsReportedWithinTheHeartbeatDeadline) {
  StartShortPings();
  Connect();
  peer_->Signal(SIGKILL);
  const auto killed = std::chrono::steady_clock::now();
  ASSERT_TRUE(Until([&] { return !rec_.disconnects.empty(); }));
  EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::milliseconds(kPingInterval + kPingTimeout + 2000));
  ASSERT_EQ(rec_.disconnects.size(), 1u);
  // After SIGKILL the kernel closes the peer's socket, which normally shows as a transport close.
  // The heartbeat deadline is accepted too, since it is the fallback if the close is not noticed.
  EXPECT_TRUE(rec_.disconnects[0] == "transport close" || rec_.disconnects[0] == "ping timeout") << rec_.disconnects[0];
}

TEST_F(Lifecycle, PeerExitIsATransportClose) {
  StartPeer();
  Connect();
  client_->Emit("exit", Manager::Args{});
  ASSERT_TRUE(Until([&] { return !rec_.disconnects.empty(); }));
  EXPECT_EQ(rec_.disconnects, std::vector<std::string>{"transport close"});
}

TEST_F(Lifecycle, ServerSideDisconnectIsFinalEvenWithReconnectionOn) {
  StartPeer();
  ManagerOptions options = Options();
  options.reconnection = true;
  options.reconnectionDelay = 10ms;
  Connect(options);
  ConnectionState stateAtDisconnect = ConnectionState::Open;
  // This replaces the recorder's own handler, so it has to add the reason to `rec_` itself. It
  // also captures the state during the callback: a client that meant to reconnect would show
  // Opening here, as it does after a ping timeout.
  client_->OnDisconnect = [&](const std::string& reason) {
    rec_.disconnects.push_back(reason);
    stateAtDisconnect = client_->State();
  };
  client_->Emit("kick", Manager::Args{});
  ASSERT_TRUE(Until([&] { return !rec_.disconnects.empty(); }));
  EXPECT_EQ(rec_.disconnects, std::vector<std::string>{"io server disconnect"});
  EXPECT_EQ(stateAtDisconnect, ConnectionState::Closed);
  // The retry delay is only 10 ms, so a wrongly scheduled reconnect would run before the loop goes
  // idle and would raise the connect count to 2.
  EXPECT_TRUE(RunUntilIdle(io_)) << "the link was not closed after the server's disconnect";
  EXPECT_EQ(rec_.connects, 1);
}

TEST_F(Lifecycle, CloseWhenOpenLeavesTheNamespaceAndReportsOnce) {
  StartPeer();
  Connect();
  const std::string id = client_->Id();
  client_->Close();
  EXPECT_EQ(client_->State(), ConnectionState::Closed);
  // Close changes the state at once but leaves the callback to the io_context, so caller code is
  // not re-entered from inside its own call.
  EXPECT_TRUE(rec_.disconnects.empty()) << "reported from inside Close()";
  client_->Close();  // a second Close is a no-op
  EXPECT_TRUE(RunUntilIdle(io_)) << "Close() left work pending";
  EXPECT_EQ(rec_.disconnects, std::vector<std::string>{"io client disconnect"});
  // The server saw our `41` (not merely the socket going away).
  EXPECT_TRUE(peer_->WaitLine("disconnect client namespace disconnect", kWait));
}

TEST_F(Lifecycle, CloseDuringOpeningCancelsEverythingAndReportsNothing) {
  StartPeer();
  // At each step of the opening: right away, and after each handler that runs.
  for (int steps = 0; steps < 12; ++steps) {
    Manager client(io_, Url(), Options());
    Recorder rec;
    rec.Attach(client);
    client.Open();
    // An io_context that has run out of work stays stopped, and run_one_for would return at once.
    // The previous round leaves it in that state, so it must be restarted.
    io_.restart();
    // Each run_one_for call runs at most one handler, so `steps` is the number of handlers
    // completed before Close. With 0, Close follows Open directly; with 3, it comes after the
    // third handler. The 5 s only bounds a step that never becomes ready.
    for (int i = 0; i < steps && client.State() == ConnectionState::Opening; ++i) io_.run_one_for(5s);
    if (client.State() != ConnectionState::Opening) break;  // connected: every earlier step was covered
    client.Close();
    EXPECT_EQ(client.State(), ConnectionState::Closed);
    EXPECT_TRUE(RunUntilIdle(io_)) << "work pending after Close() at step " << steps;
    EXPECT_EQ(rec.Callbacks(), 0u) << "callback after Close() at step " << steps;
  }
}

TEST_F(Lifecycle, DestroyingTheManagerAtAnyStepIsSafeAndSilent) {
  StartPeer();
  for (int steps = 0; steps < 16; ++steps) {
    // The recorder is declared before the client so that it outlives it. The callbacks attached
    // below write into it.
    Recorder rec;
    auto client = std::make_unique<Manager>(io_, Url(), Options());
    rec.Attach(*client);
    client->Open();
    client->Emit("echo", Manager::Args{Json(1)});
    io_.restart();
    // This loop goes past the connect, up to the echo of the buffered emit, so destruction is also
    // tried on an open connection with traffic under way.
    for (int i = 0; i < steps && rec.Count("echo") == 0; ++i) io_.run_one_for(5s);
    // Callbacks made before the destruction are legitimate here, so the check is that the count
    // does not grow, not that it is zero.
    const std::size_t before = rec.Callbacks();
    client.reset();
    EXPECT_TRUE(RunUntilIdle(io_)) << "work pending after destruction at step " << steps;
    EXPECT_EQ(rec.Callbacks(), before) << "callback after destruction at step " << steps;
  }
}

TEST_F(Lifecycle, DestroyingTheManagerInsideItsOwnCallbacksIsSafe) {
  StartPeer();
  for (const char* when : {"connect", "event", "disconnect"}) {
    SCOPED_TRACE(when);
    auto client = std::make_unique<Manager>(io_, Url(), Options());
    bool destroyed = false;
    // The manager is destroyed while one of its own callbacks is still on the stack. Callers
    // return straight after this, because `client` is null from here on and must not be used.
    auto destroy = [&] {
      client.reset();
      destroyed = true;
    };
    // The callbacks form a chain: connect emits `echo`, its answer emits `kick`, and the server's
    // kick causes the disconnect. `when` picks the link at which the manager is destroyed, so each
    // round reaches one stage further.
    client->OnConnect = [&] {
      if (std::string(when) == "connect") return destroy();
      client->Emit("echo", Manager::Args{Json("x")});
    };
    client->On("echo", [&](const Manager::Args&) {
      if (std::string(when) == "event") return destroy();
      client->Emit("kick", Manager::Args{});
    });
    client->OnDisconnect = [&](const std::string&) { destroy(); };
    client->Open();
    EXPECT_TRUE(RunUntil(io_, [&] { return destroyed; }));
    EXPECT_TRUE(RunUntilIdle(io_));
  }
}

TEST_F(Lifecycle, ReconnectsAfterALostLinkWithHandlersAttachedOnce) {
  StartShortPings();
  ManagerOptions options = Options();
  options.reconnection = true;
  options.reconnectionDelay = 20ms;
  options.reconnectionDelayMax = 100ms;
  // While the peer is stopped, the kernel can still complete TCP connections for it, but nobody
  // answers the handshake. The short timeout ends such an attempt so that another can follow once
  // the peer runs again.
  options.handshakeTimeout = 1s;
  Connect(options);
  const std::string firstId = client_->Id();
  int echoes = 0;
  client_->On("echo", [&](const Manager::Args&) { ++echoes; });

  peer_->Signal(SIGSTOP);
  ASSERT_TRUE(Until([&] { return !rec_.disconnects.empty(); }));
  EXPECT_EQ(rec_.disconnects.front(), "ping timeout");
  EXPECT_EQ(client_->State(), ConnectionState::Opening);  // already trying again
  // Emits while reconnecting wait for the new namespace connect.
  EXPECT_TRUE(client_->Emit("echo", Manager::Args{Json("after")}));
  peer_->Signal(SIGCONT);

  // The handler was set once, before the link was lost. One echo after the second connect shows
  // that it survived the reconnect, that it was not registered twice and that the waiting emit was
  // sent once.
  ASSERT_TRUE(Until([&] { return rec_.connects == 2 && echoes == 1; }));
  EXPECT_NE(client_->Id(), firstId);
  EXPECT_EQ(rec_.Last("echo")->args.at(0), "after");
  EXPECT_NE(Ask("echo", {Json("again")}, "echo"), nullptr);
  EXPECT_EQ(echoes, 2);
}

// A TCP listener that accepts and then says nothing: our handshake must give up on time.
TEST(LifecycleSilentServer, HandshakeTimesOutAndReportsAnError) {
  asio::io_context io;
  // Port 0 lets the system choose a free port, which is read back below for the URL.
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  asio::ip::tcp::socket accepted(io);
  // The accepted socket lives until the test ends. If it were closed, the client would see a lost
  // connection instead of silence.
  acceptor.async_accept(accepted, [](boost::system::error_code) {});
  ManagerOptions options;
  options.handshakeTimeout = 300ms;
  Manager client(io, "http://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()), options);
  Recorder rec;
  rec.Attach(client);
  const auto start = std::chrono::steady_clock::now();
  client.Open();
  ASSERT_TRUE(RunUntil(io, [&] { return !rec.errors.empty(); }));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  // The lower bound shows that the timeout caused the error and not an immediate failure. It sits
  // 50 ms under the configured 300 ms to leave room for timer inaccuracy.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms);
  EXPECT_NE(rec.errors.front().find("WebSocket handshake"), std::string::npos) << rec.errors.front();
  EXPECT_EQ(client.State(), ConnectionState::Closed);
  EXPECT_EQ(rec.connects, 0);
  EXPECT_TRUE(rec.disconnects.empty());
}

TEST(LifecycleNoServer, RefusedConnectionIsAnErrorAndRetriesAreCounted) {
  asio::io_context io;
  std::uint16_t port = 0;
  {
    // Binding to port 0 and closing again yields a port number that was free a moment ago, so a
    // connection to it should be refused.
    asio::ip::tcp::acceptor probe(io, {asio::ip::make_address("127.0.0.1"), 0});
    port = probe.local_endpoint().port();
  }  // closed again: nothing listens there now
  ManagerOptions options;
  options.reconnection = true;
  options.reconnectionAttempts = 2;
  options.reconnectionDelay = 10ms;
  Manager client(io, "http://127.0.0.1:" + std::to_string(port), options);
  Recorder rec;
  rec.Attach(client);
  client.Open();
  // The loop only goes idle once no retry timer is left, so returning from here already shows that
  // the attempts are limited.
  ASSERT_TRUE(RunUntilIdle(io));
  ASSERT_EQ(rec.errors.size(), 3u);  // the first try and two retries
  EXPECT_NE(rec.errors.front().find("connect"), std::string::npos) << rec.errors.front();
  EXPECT_EQ(client.State(), ConnectionState::Closed);
}

TEST(LifecycleBadUrl, IsReportedFromTheIoContextNotFromOpen) {
  // Each URL gets its own io_context and manager, so the single expected error cannot come from an
  // earlier case. The error list must still be empty right after Open and is filled only when the
  // loop runs.
  for (const char* url : {"ftp://host", "http://", "http://host:99999", "http://host:x", "host:80", "http://a b"}) {
    asio::io_context io;
    Manager client(io, url);
    Recorder rec;
    rec.Attach(client);
    client.Open();
    EXPECT_TRUE(rec.errors.empty()) << url;
    ASSERT_TRUE(RunUntilIdle(io));
    EXPECT_EQ(rec.errors.size(), 1u) << url;
    EXPECT_EQ(client.State(), ConnectionState::Closed) << url;
  }
}

}  // namespace
}  // namespace sio::test
