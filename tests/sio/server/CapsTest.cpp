// The upgrade's gatekeeping: the Sec-WebSocket-Key check and the connection caps (all sessions,
// per client address, with and without a trusted proxy), each refusal answered at once.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>

#include "HttpProbe.hpp"
#include "sio/server/ConnectionCaps.hpp"
#include "RawClient.hpp"
#include "ServerHarness.hpp"

namespace sio::test {
namespace {

std::string UpgradeWithKey(const std::optional<std::string>& key) {
  std::string request = "GET /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                        "Connection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n";
  if (key) request += "Sec-WebSocket-Key: " + *key + "\r\n";
  return request + "\r\n";
}

TEST(ServerUpgrade, SecWebSocketKeyMustBeBase64OfSixteenBytes) {
  struct Case {
    const char* name;
    std::optional<std::string> key;
    unsigned status;
  };
  const std::vector<Case> cases = {
      {"the RFC's sample key", "dGhlIHNhbXBsZSBub25jZQ==", 101},
      {"every base64 letter kind", "AZaz09+/AZaz09+/AZaz0w==", 101},
      {"missing", std::nullopt, 400},
      {"empty", "", 400},
      {"15 bytes", "dGhlIHNhbXBsZSBub25j", 400},
      {"17 bytes", "dGhlIHNhbXBsZSBub25jZTE=", 400},
      {"24 letters without padding (18 bytes)", "dGhlIHNhbXBsZSBub25jZQAA", 400},
      {"a letter outside base64", "dGhlIHNhbXBsZSBub25jZ*==", 400},
      {"URL-safe alphabet", "dGhlIHNhbXBsZSBub25jZ_==", 400},
      {"padding in the middle", "dGhlIHNh=XBsZSBub25jZQ==", 400},
      {"too long", std::string(200, 'A') + "==", 400},
  };
  ServerHarness h;
  for (const Case& c : cases) {
    HttpProbe probe(h.io, h.Port(), UpgradeWithKey(c.key));
    ASSERT_TRUE(h.RunUntil([&] { return probe.Done(); })) << c.name;
    EXPECT_EQ(probe.Response().result_int(), c.status) << c.name;
    if (c.status == 400) {
      EXPECT_EQ(probe.Response().body(), "Missing or invalid Sec-WebSocket-Key header") << c.name;
    }
  }
}

struct CapsTest : ::testing::Test {
  ServerHarness& Start(ServerOptions options) {
    harness = std::make_unique<ServerHarness>(std::move(options));
    return *harness;
  }
  // Opens a raw client (X-Forwarded-For `forwarded` unless empty) and waits for the upgrade's end.
  RawClient& Open(ServerHarness& h, const std::string& forwarded = "") {
    clients.push_back(std::make_unique<RawClient>(h.io));
    RawClient& client = *clients.back();
    client.Connect(h.Port(), kEngineTarget, forwarded);
    EXPECT_TRUE(h.RunUntil([&] { return client.Open() || client.Failed(); }));
    return client;
  }
  // The clients go before the server whose io_context they use.
  std::unique_ptr<ServerHarness> harness;
  std::vector<std::unique_ptr<RawClient>> clients;
  std::vector<std::string> logged;
  std::vector<std::string> addresses;  // RemoteAddress() of each socket that joined
};

TEST_F(CapsTest, PastTheTotalCapUpgradesGet503AtOnceAndPlainHttpStillAnswers) {
  ServerOptions options;
  options.maxConnections = 2;
  options.log = [this](const std::string& line) { logged.push_back(line); };
  ServerHarness& h = Start(options);
  for (int i = 0; i < 2; ++i) {
    RawClient& held = Open(h);
    ASSERT_TRUE(held.Open());
    held.Send("40");
  }
  ASSERT_TRUE(h.RunUntil([&] { return h.sockets.size() == 2; }));
  for (int i = 0; i < 5; ++i) {
    RawClient& refused = Open(h);
    EXPECT_TRUE(refused.Failed());
    EXPECT_EQ(refused.HandshakeStatus(), 503u);
  }
  EXPECT_EQ(h.server->RefusedAtCaps().total, 5u);
  EXPECT_EQ(h.server->RefusedAtCaps().perAddress, 0u);
  // One line for the flood, not one per refusal.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("1 WebSocket upgrade refused with 503"), std::string::npos) << logged[0];

  HttpProbe health(h.io, h.Port(), HttpProbe::Get("/"));
  ASSERT_TRUE(h.RunUntil([&] { return health.Done(); }));
  EXPECT_EQ(health.Response().body(), "true");

  // A session that ends gives its place back.
  clients[0].reset();
  ASSERT_TRUE(h.RunUntil([&] { return h.sockets[0].disconnectReason.has_value(); }));
  EXPECT_TRUE(Open(h).Open());
}

TEST_F(CapsTest, PerAddressCapCountsThePeerWhenNoProxyIsTrusted) {
  ServerOptions options;
  options.maxConnectionsPerAddress = 1;
  ServerHarness& h = Start(options);
  h.extra = [this](ServerSocket& socket) { addresses.push_back(socket.RemoteAddress()); };
  RawClient& first = Open(h, "198.51.100.1");
  ASSERT_TRUE(first.Open());
  first.Send("40");
  ASSERT_TRUE(h.RunUntil([&] { return addresses.size() == 1; }));
  // The header of an untrusted peer is the client's own say: ignored.
  EXPECT_EQ(addresses[0], "127.0.0.1");
  RawClient& forged = Open(h, "198.51.100.2");
  EXPECT_EQ(forged.HandshakeStatus(), 503u);
  EXPECT_EQ(h.server->RefusedAtCaps().perAddress, 1u);
}

TEST_F(CapsTest, PerAddressCapCountsTheForwardedClientBehindATrustedProxy) {
  ServerOptions options;
  options.maxConnectionsPerAddress = 1;
  options.trustedProxies = {"::1", "127.0.0.1"};
  ServerHarness& h = Start(options);
  h.extra = [this](ServerSocket& socket) { addresses.push_back(socket.RemoteAddress()); };
  RawClient& ann = Open(h, "198.51.100.1");
  ASSERT_TRUE(ann.Open());
  ann.Send("40");
  ASSERT_TRUE(h.RunUntil([&] { return addresses.size() == 1; }));
  EXPECT_EQ(addresses[0], "198.51.100.1");
  // Another client behind the same proxy has a place of its own; the first one has none left,
  // whatever it puts in front of the proxy's entry.
  RawClient& bo = Open(h, "198.51.100.2");
  EXPECT_TRUE(bo.Open());
  EXPECT_EQ(Open(h, "198.51.100.1").HandshakeStatus(), 503u);
  EXPECT_EQ(Open(h, "203.0.113.9, 198.51.100.1").HandshakeStatus(), 503u);
  EXPECT_EQ(h.server->RefusedAtCaps().perAddress, 2u);
}

// Connections that never send a byte: each one is a descriptor until the HTTP deadline.
std::vector<std::unique_ptr<boost::asio::ip::tcp::socket>> IdleConnections(boost::asio::io_context& io,
                                                                           std::uint16_t port, std::size_t count) {
  std::vector<std::unique_ptr<boost::asio::ip::tcp::socket>> idle;
  const boost::asio::ip::tcp::endpoint server(boost::asio::ip::make_address("127.0.0.1"), port);
  for (std::size_t i = 0; i < count; ++i) {
    idle.push_back(std::make_unique<boost::asio::ip::tcp::socket>(io));
    idle.back()->connect(server);
  }
  return idle;
}

TEST_F(CapsTest, APeerHoldsNoMoreConnectionsThanItsCapAndAPlainAllowance) {
  ServerOptions options;
  options.maxConnectionsPerAddress = 1;
  ServerHarness& h = Start(options);
  const std::size_t allowed = 1 + srv::ConnectionCaps::kPlainAllowance;
  auto idle = IdleConnections(h.io, h.Port(), allowed + 1);
  // The one past the cap is closed before it sends anything.
  bool closed = false;
  char byte = 0;
  boost::asio::async_read(*idle.back(), boost::asio::buffer(&byte, 1),
                          [&](boost::system::error_code ec, std::size_t) { closed = static_cast<bool>(ec); });
  ASSERT_TRUE(h.RunUntil([&] { return closed; }));
  EXPECT_EQ(h.server->RefusedAtCaps().connections, 1u);
  // Once one of them is gone, the peer may connect again.
  idle.front().reset();
  ASSERT_TRUE(h.RunUntil([&] {
    HttpProbe probe(h.io, h.Port(), HttpProbe::Get("/"));
    h.RunUntil([&] { return probe.Done(); });
    return !probe.Failed() && probe.Response().body() == "true";
  }));
}

TEST_F(CapsTest, ATrustedProxysConnectionsAreNotCountedAsOnePeer) {
  ServerOptions options;
  options.maxConnectionsPerAddress = 1;
  options.trustedProxies = {"127.0.0.1"};
  ServerHarness& h = Start(options);
  auto idle = IdleConnections(h.io, h.Port(), 2 * (1 + srv::ConnectionCaps::kPlainAllowance));
  HttpProbe health(h.io, h.Port(), HttpProbe::Get("/"));
  ASSERT_TRUE(h.RunUntil([&] { return health.Done(); }));
  EXPECT_EQ(health.Response().body(), "true");
  EXPECT_EQ(h.server->RefusedAtCaps().connections, 0u);
}

}  // namespace
}  // namespace sio::test
