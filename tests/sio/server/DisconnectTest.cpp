// Who ends a connection, and what each side is told.

#include <gtest/gtest.h>

#include "HttpProbe.hpp"
#include "RawClient.hpp"
#include "ServerHarness.hpp"

namespace sio::test {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& line : lines) all += line + "\n";
  return all;
}

TEST(ServerDisconnect, ServerSideDisconnectIsIoServerDisconnectForTheOfficialClient) {
  ServerHarness h;
  auto peer = h.ConnectNode();
  ASSERT_TRUE(peer->Find("connect")) << Joined(peer->Lines());
  SeenSocket* seen = h.Last();
  // The application's reply goes out before the DISCONNECT.
  peer->Emit("echo", {"bye"});
  peer->Emit("kick", nlohmann::ordered_json::array());
  ASSERT_TRUE(h.RunUntil([&] { return peer->Find("disconnect") && seen->disconnectReason; }));
  EXPECT_EQ(peer->Find("disconnect")->at("reason"), "io server disconnect");
  EXPECT_EQ(peer->Count("event"), 1u);
  EXPECT_EQ(*seen->disconnectReason, reason::kServerDisconnect);
  EXPECT_FALSE(seen->ref.Connected());
  EXPECT_EQ(h.server->SocketCount(), 0u);
  EXPECT_FALSE(h.server->Find(seen->id).Connected());
  // Gone: these are harmless no-ops.
  seen->ref.Emit("late", {1});
  seen->ref.Disconnect();
  h.server->Emit(seen->id, "late", {1});
  h.server->Disconnect(seen->id);
  EXPECT_EQ(seen->ref.Id(), seen->id);
}

TEST(ServerDisconnect, EverythingQueuedGoesOutBeforeTheDisconnect) {
  // 8 MB to a node peer that parses and prints every event can take seconds on a loaded machine;
  // the close deadline is not what this test measures, so give the drain room.
  ServerOptions options;
  options.closeTimeout = std::chrono::seconds(20);
  ServerHarness h(options);
  constexpr int kBursts = 40;
  h.extra = [](ServerSocket& socket) {
    socket.On("flood", [&socket](const ServerSocket::Args&) {
      // Far more than one write: most of it is still queued when Disconnect() is called.
      for (int i = 0; i < kBursts; ++i) socket.Emit("chunk", {i, std::string(200 * 1024, 'c')});
      socket.Disconnect();
    });
  };
  auto peer = h.ConnectNode();
  ASSERT_TRUE(peer->Find("connect")) << Joined(peer->Lines());
  peer->Emit("flood", nlohmann::ordered_json::array());
  ASSERT_TRUE(h.RunUntil([&] { return peer->Find("disconnect"); }));
  EXPECT_EQ(peer->Find("disconnect")->at("reason"), "io server disconnect");
  ASSERT_EQ(peer->Count("event"), static_cast<std::size_t>(kBursts));
  EXPECT_EQ(peer->Reports().at(peer->Reports().size() - 2).at("args").at(0), kBursts - 1);
}

TEST(ServerDisconnect, ClientDisconnectIsClientNamespaceDisconnect) {
  ServerHarness h;
  auto peer = h.ConnectNode();
  ASSERT_TRUE(peer->Find("connect")) << Joined(peer->Lines());
  SeenSocket* seen = h.Last();
  peer->Command({{"op", "disconnect"}});
  ASSERT_TRUE(h.RunUntil([&] { return seen->disconnectReason && peer->Find("disconnect"); }));
  EXPECT_EQ(*seen->disconnectReason, reason::kClientDisconnect);
  EXPECT_EQ(peer->Find("disconnect")->at("reason"), "io client disconnect");
  EXPECT_EQ(h.server->SocketCount(), 0u);
}

TEST(ServerDisconnect, ANamespaceDisconnectLeavesTheSessionOpenForANewConnect) {
  ServerHarness h;
  RawClient raw(h.io);
  raw.Connect(h.Port());
  ASSERT_TRUE(h.RunUntil([&] { return raw.Frames().size() >= 1; }));
  raw.Send("40");
  ASSERT_TRUE(h.RunUntil([&] { return raw.Frames().size() >= 2 && h.Last(); }));
  SeenSocket* first = h.Last();
  raw.Send("41");
  raw.Send("40");
  ASSERT_TRUE(h.RunUntil([&] { return h.sockets.size() >= 2; }));
  EXPECT_EQ(*first->disconnectReason, reason::kClientDisconnect);
  EXPECT_NE(h.Last()->id, first->id);
  EXPECT_FALSE(raw.Closed());
}

TEST(ServerDisconnect, PeerClosingTheTransportIsTransportClose) {
  ServerHarness h;
  auto peer = h.ConnectNode();
  ASSERT_TRUE(peer->Find("connect")) << Joined(peer->Lines());
  SeenSocket* seen = h.Last();
  peer.reset();  // closes its stdin: node exits, and the kernel closes its socket
  ASSERT_TRUE(h.RunUntil([&] { return seen->disconnectReason.has_value(); }));
  EXPECT_EQ(*seen->disconnectReason, reason::kTransportClose);
}

TEST(ServerDisconnect, HandlerMayDisconnectOrReplaceItselfWhileRunning) {
  ServerHarness h;
  h.extra = [](ServerSocket& socket) {
    socket.On("swap", [&socket](const ServerSocket::Args&) {
      socket.On("swap", [](const ServerSocket::Args&) {});  // destroys the running handler's slot
      socket.Emit("swapped");
    });
    socket.On("quit", [&socket](const ServerSocket::Args&) {
      socket.Disconnect();
      socket.Emit("never");
    });
  };
  auto peer = h.ConnectNode();
  ASSERT_TRUE(peer->Find("connect")) << Joined(peer->Lines());
  peer->Emit("swap", nlohmann::ordered_json::array());
  peer->Emit("quit", nlohmann::ordered_json::array());
  ASSERT_TRUE(h.RunUntil([&] { return peer->Find("disconnect"); }));
  EXPECT_EQ(peer->Count("event"), 1u) << Joined(peer->Lines());
  EXPECT_EQ(peer->Find("event")->at("name"), "swapped");
  EXPECT_EQ(peer->Find("disconnect")->at("reason"), "io server disconnect");
}

TEST(ServerDisconnect, StopDisconnectsEverySocketClosesEveryConnectionAndTheServerMayGoAtOnce) {
  ServerOptions options;
  // Long enough that only Stop() can explain a close within the test's deadline.
  options.httpTimeout = std::chrono::milliseconds(120000);
  options.connectTimeout = std::chrono::milliseconds(120000);
  ServerHarness h(options);
  auto a = h.ConnectNode();
  auto b = h.ConnectNode();
  ASSERT_TRUE(a->Find("connect") && b->Find("connect"));
  RawClient unjoined(h.io);  // an Engine.IO session without a socket
  unjoined.Connect(h.Port());
  HttpProbe unfinished(h.io, h.Port(), "GET / HTTP/1.1\r\nHost: x\r\n");  // a request still being read
  ASSERT_TRUE(h.RunUntil([&] { return unjoined.Frames().size() >= 1; }));

  h.server->Stop();
  for (auto& seen : h.sockets) {
    ASSERT_TRUE(seen.disconnectReason) << "told at once, during Stop()";
    EXPECT_EQ(*seen.disconnectReason, reason::kServerShutdown);
  }
  h.server.reset();
  ASSERT_TRUE(h.RunUntil([&] {
    return a->Find("disconnect") && b->Find("disconnect") && unjoined.Closed() && unfinished.Done();
  }));
  EXPECT_EQ(a->Find("disconnect")->at("reason"), "transport close");
  EXPECT_TRUE(unfinished.Failed());
}

}  // namespace
}  // namespace sio::test
