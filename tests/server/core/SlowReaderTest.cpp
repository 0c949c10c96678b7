// A client that never reads is dropped once its send queue passes the bound, and nobody else waits
// for it.

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <gtest/gtest.h>

#include "PortFixture.hpp"

namespace server::test {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;

struct SlowReaderTest : PortFixture {};

TEST_F(SlowReaderTest, ANeverReadingClientIsDroppedWithoutStallingOthers) {
  config.sendBufferLimit = 64 * 1024;
  Start();
  auto calm = Connect();
  const std::string calmId = SignIn(*calm, "calm");

  // A bare WebSocket client: joins, signs in, then never reads again.
  boost::asio::io_context rawIo;
  websocket::stream<beast::tcp_stream> ws(rawIo);
  std::atomic<bool> joined{false};
  std::string failure;
  std::thread raw([&, port = game->Port()] {
    try {
      ws.next_layer().connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
      ws.handshake("127.0.0.1", "/socket.io/?EIO=4&transport=websocket");
      beast::flat_buffer buffer;
      ws.read(buffer);  // the open packet
      buffer.clear();
      ws.write(boost::asio::buffer(std::string("40")));
      ws.read(buffer);  // the namespace answer
      const std::string form =
          Json{{"en", "SP"}, {"data", {{"ult", "Guest"}, {"sno", "slow"}, {"un", "Slow"}, {"pp", "1"}}}}.dump();
      ws.write(boost::asio::buffer("42" + Json::array({"req", form}).dump()));
    } catch (const std::exception& e) {
      failure = e.what();
    }
    joined = true;
  });
  ASSERT_TRUE(Wait([&] { return joined.load() && game->Snapshot().signedInUsers == 2; })) << failure;
  raw.join();
  ASSERT_TRUE(failure.empty()) << failure;
  const std::string slowId = accounts.ids.at("Guest/slow");

  const Json big{{"text", std::string(32 * 1024, 'x')}};
  int pushed = 0;
  for (; pushed < 4000 && game->Snapshot().sockets == 2; ++pushed) {
    game->SendToUser(slowId, "MMN", big);
    io.poll();
  }
  ASSERT_TRUE(Wait([&] { return game->Snapshot().sockets == 1; })) << "still connected after " << pushed << " pushes";
  EXPECT_EQ(game->Snapshot().signedInUsers, 1u);
  EXPECT_EQ(desk.calls.back(), "gone " + slowId);

  // The reading client is served as before.
  Settle(*calm);
  EXPECT_FALSE(calm->dropped);
  EXPECT_NE(game->ServerMetrics().Render(game->Snapshot()).find("sos_dropped_sockets_total{reason=\"transport_error\"} 1"),
            std::string::npos);
  (void)calmId;
}

}  // namespace
}  // namespace server::test
