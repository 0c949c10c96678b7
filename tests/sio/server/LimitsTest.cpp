// What a peer may send: the frame size limit, and malformed or out-of-place packets, each of which
// closes that session (never the server) with the official reason.

#include <gtest/gtest.h>

#include "RawClient.hpp"
#include "ServerHarness.hpp"

namespace sio::test {
namespace {

// Small enough to exceed cheaply, and used both as the server's maxPayload and to size the test
// frames.
constexpr std::size_t kLimit = 10000;

ServerOptions Small() {
  ServerOptions options;
  options.maxPayload = kLimit;
  return options;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& line : lines) all += line + "\n";
  return all;
}

// The client's frame is `42["echo","<count chars>"]`: count + 13 bytes.
constexpr std::size_t kFraming = 13;
// Tells the client process to build the frame itself, so the long text need not pass through the
// command. For 10000 bytes the count is 9987. frameBytes must be at least kFraming, or the
// unsigned subtraction wraps around.
nlohmann::ordered_json Big(std::size_t frameBytes) {
  return {{"op", "emitRepeat"}, {"event", "echo"}, {"char", "x"}, {"count", frameBytes - kFraming}};
}

// Tests both sides of the boundary on one connection: 10000 bytes are echoed, 10001 end the
// session.
TEST(ServerLimits, FrameAtTheLimitPassesAndOneByteMoreDisconnects) {
  ServerHarness h(Small());
  auto peer = h.ConnectNode();
  ASSERT_TRUE(peer->Find("connect")) << Joined(peer->Lines());
  SeenSocket* seen = h.Last();

  peer->Command(Big(kLimit));
  // Waiting for a disconnect as well makes a wrongly refused frame fail at once.
  ASSERT_TRUE(h.RunUntil([&] { return peer->Count("event") >= 1 || peer->Find("disconnect"); }));
  ASSERT_EQ(peer->Count("event"), 1u) << "a frame of exactly maxPayload bytes is allowed";
  EXPECT_EQ(peer->Find("event")->at("args").at(0).get<std::string>().size(), kLimit - kFraming);

  peer->Command(Big(kLimit + 1));
  ASSERT_TRUE(h.RunUntil([&] { return peer->Find("disconnect") && seen->disconnectReason; }));
  // The two ends name the same event differently: the server reports an error, the client merely
  // sees its transport close.
  EXPECT_EQ(*seen->disconnectReason, reason::kTransportError);
  EXPECT_EQ(peer->Find("disconnect")->at("reason"), "transport close");
  EXPECT_EQ(h.server->SocketCount(), 0u);
  // Still the one event from before, so the oversized frame never reached the application.
  EXPECT_EQ(h.Last()->events.size(), 1u);
}

// The limit is on what waits to be sent, not on the total: five chunks of 100,000 characters make
// about 500,000 bytes and pass, while twenty make about 2,000,000 against a limit of 1,000,000.
TEST(ServerLimits, MoreQueuedForAPeerThanTheSendBufferLimitDropsItsSession) {
  ServerOptions options;
  options.sendBufferLimit = 1000 * 1000;
  ServerHarness h(options);
  h.extra = [](ServerSocket& socket) {
    socket.On("flood", [&socket](const ServerSocket::Args& args) {
      // The loop emits all chunks within one handler call, so they pile up faster than the peer
      // takes them.
      for (int i = 0; i < args.at(0).get<int>(); ++i) socket.Emit("chunk", {std::string(100 * 1000, 'c')});
    });
  };
  auto peer = h.ConnectNode();
  ASSERT_TRUE(peer->Find("connect")) << Joined(peer->Lines());
  SeenSocket* seen = h.Last();
  peer->Emit("flood", {5});  // half the limit: fine
  ASSERT_TRUE(h.RunUntil([&] { return peer->Count("event") >= 5; }));
  peer->Emit("flood", {20});  // twice the limit, all at once
  ASSERT_TRUE(h.RunUntil([&] { return peer->Find("disconnect") && seen->disconnectReason; }));
  EXPECT_EQ(*seen->disconnectReason, reason::kTransportError);
  // All 5 + 20 chunks would make 25 events; fewer shows that the rest was dropped with the
  // session.
  EXPECT_LT(peer->Count("event"), 25u);
}

// Frames are sent in order, so a case can open a binary event with one frame and spoil it with the
// next.
struct BadInput {
  const char* name;
  std::vector<RawClient::Frame> frames;  // sent after a successful CONNECT
  const char* reason;
};

// Deep(2) gives 42["x",[[]]]. For Deep(100) the first 150 characters hold the 7 of the prefix, all
// 100 opening brackets and 43 closing ones, so the JSON is both deep and unfinished.
std::string Deep(int depth) { return "42[\"x\"," + std::string(depth, '[') + std::string(depth, ']') + "]"; }

// The reason tells the layers apart: packets that cannot be decoded give a parse error, valid
// packets at the wrong point give a forced close, and trouble below Socket.IO gives a transport
// reason. Every case gets its own connection to the one server, which has to survive them all.
TEST(ServerLimits, MalformedOrMisplacedInputClosesThatSessionWithTheOfficialReason) {
  const std::vector<BadInput> cases = {
      {"unknown Engine.IO type", {{"9", false}}, reason::kParseError},
      {"empty frame", {{"", false}}, reason::kParseError},
      {"heartbeat with data", {{"3what", false}}, reason::kParseError},
      {"unknown Socket.IO type", {{"4x", false}}, reason::kParseError},
      {"event payload cut short", {{R"(42["x")", false}}, reason::kParseError},
      {"event payload not an array", {{R"(42{"a":1})", false}}, reason::kParseError},
      {"event name not text", {{R"(42[true,2])", false}}, reason::kParseError},
      {"reserved event name", {{R"(42["disconnect"])", false}}, reason::kParseError},
      // Deep is dropped alone (see PeerInputTest.cpp), but deep and broken is still broken.
      {"JSON nested too deep and cut short", {{Deep(100).substr(0, 150), false}}, reason::kParseError},
      // WebSocket itself refuses a text frame that is not UTF-8.
      {"invalid UTF-8", {{"42[\"\xff\xfe\"]", false}}, reason::kTransportError},
      {"stray binary frame", {{"\x01\x02", true}}, reason::kParseError},
      {"attachment index out of range", {{R"(451-["x",{"_placeholder":true,"num":3}])", false}, {"\x01", true}},
       reason::kParseError},
      {"text where an attachment is due", {{R"(451-["x",{"_placeholder":true,"num":0}])", false}, {R"(42["y"])", false}},
       reason::kParseError},
      {"namespace not joined", {{R"(42/admin,["x"])", false}}, reason::kForcedClose},
      {"second CONNECT", {{"40", false}}, reason::kForcedClose},
      {"CONNECT_ERROR from a client", {{R"(44{"message":"no"})", false}}, reason::kForcedClose},
      {"client-side ping", {{"2", false}}, reason::kTransportError},
      {"Engine.IO close", {{"1", false}}, reason::kTransportClose},
      {"frame over maxPayload", {{"42[\"x\",\"" + std::string(kLimit, 'y') + "\"]", false}}, reason::kTransportError},
  };
  ServerHarness h(Small());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient raw(h.io);
    raw.Connect(h.Port());
    ASSERT_TRUE(h.RunUntil([&] { return raw.Frames().size() >= 1; }));
    // Sockets of earlier cases remain in the list, so only growth past this count shows that
    // Last() is the socket of this case and not the previous one.
    const std::size_t before = h.sockets.size();
    raw.Send("40");
    ASSERT_TRUE(h.RunUntil([&] { return raw.Frames().size() >= 2 && h.sockets.size() > before; }));
    SeenSocket* seen = h.Last();
    for (const auto& frame : c.frames) raw.Send(frame.data, frame.binary);
    // The server's report and the client's view of the close arrive separately, so both are
    // awaited.
    ASSERT_TRUE(h.RunUntil([&] { return seen->disconnectReason && raw.Closed(); }));
    EXPECT_EQ(*seen->disconnectReason, c.reason);
    // Bad input must not reach a handler even in part, such as an event whose attachment never
    // came.
    EXPECT_TRUE(seen->events.empty());
  }
  // Checked after the loop, so a session left behind by any case would show.
  EXPECT_EQ(h.server->SocketCount(), 0u);
}

}  // namespace
}  // namespace sio::test
