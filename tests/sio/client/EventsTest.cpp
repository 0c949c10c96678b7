// Our client against the official server: handshake, ids and event arguments both ways.
#include "ClientFixture.hpp"

#include <stdexcept>

namespace sio::test {
namespace {

// The peer starts before the client because the client needs the port that the script prints.
// Tests on this fixture therefore begin with an open connection and can use Ask at once.
class Events : public ClientFixture {
 protected:
  void SetUp() override {
    StartPeer();
    Connect();
  }
};

TEST_F(Events, HandshakeGivesASocketIdDistinctFromTheEngineSession) {
  EXPECT_EQ(client_->State(), ConnectionState::Open);
  // Both ids are asserted non-empty before they are compared. If one were empty, the inequality
  // check would pass and prove nothing.
  ASSERT_FALSE(client_->Id().empty());
  ASSERT_FALSE(client_->EngineId().empty());
  EXPECT_NE(client_->Id(), client_->EngineId());
  const auto* who = Ask("whoami", {}, "whoami");
  ASSERT_NE(who, nullptr);
  ASSERT_EQ(who->args.size(), 1u);
  EXPECT_EQ(who->args[0].at("socketId"), client_->Id());
  EXPECT_EQ(who->args[0].at("engineId"), client_->EngineId());
  // The peer prints its connect line through a pipe, so it may arrive later than the Socket.IO
  // events. WaitLine allows for that delay, and it can block here because the client has nothing
  // left to do.
  EXPECT_TRUE(peer_->WaitLine("connect " + client_->Id(), kWait));
}

// Each case goes out and comes back: the server's JSON.stringify of what it received must be
// the compact text of what we sent (same key order, same characters), and the echo must be equal.
struct ArgsCase {
  const char* name;
  Manager::Args args;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on failure. Without
// it the parameter would be shown as raw bytes.
void PrintTo(const ArgsCase& c, std::ostream* os) { *os << c.name; }

class EventArgs : public Events, public ::testing::WithParamInterface<ArgsCase> {};

TEST_P(EventArgs, ReachTheServerIntactAndComeBackIntact) {
  const Manager::Args& args = GetParam().args;
  const auto* inspected = Ask("inspect", args, "inspected");
  ASSERT_NE(inspected, nullptr);
  ASSERT_EQ(inspected->args.size(), 2u);
  // The server's answer is a string holding JSON text, so it is compared with our own dump and not
  // as a parsed value. That makes key order count: `{"z":1,"a":2}` sent back as `{"a":2,"z":1}`
  // would fail.
  EXPECT_EQ(inspected->args[0].get<std::string>(), Json(args).dump());

  const auto* echo = Ask("echo", args, "echo");
  ASSERT_NE(echo, nullptr);
  EXPECT_EQ(Json(echo->args).dump(), Json(args).dump());
}

INSTANTIATE_TEST_SUITE_P(
    Conformance, EventArgs,
    ::testing::Values(
        ArgsCase{"none", {}},
        ArgsCase{"text", {Json("hello world")}},
        ArgsCase{"object_keys_in_our_order", {Json::parse(R"({"z":1,"a":2,"m":{"y":[1,2],"b":"c"}})")}},
        ArgsCase{"unicode", {Json("h\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"), Json("\"quoted\"\n\ttab\\")}},
        ArgsCase{"mixed", {Json(3.5), Json(nullptr), Json(true), Json(-7), Json::parse(R"([1,"two",{"three":3}])")}},
        ArgsCase{"game_request_text", {Json(R"({"en":"SPR","data":{"k":"\u00e9"}})")}}),
    [](const ::testing::TestParamInfo<ArgsCase>& info) { return std::string(info.param.name); });

TEST_F(Events, ServerObjectsKeepTheirKeyOrderAndUnicode) {
  const auto* ordered = Ask("ordered", {}, "ordered");
  ASSERT_NE(ordered, nullptr);
  ASSERT_EQ(ordered->args.size(), 2u);
  EXPECT_EQ(ordered->args[0].dump(), R"({"z":1,"a":2,"m":{"y":true,"b":null,"k":[3,{"q":"r","c":"d"}]}})");
  EXPECT_EQ(ordered->args[1], "h\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80");
}

TEST_F(Events, TextEmitSendsOneJsonStringArgument) {
  const std::string request = R"({"en":"SPR","data":{}})";
  // The count is taken before the emit, so only an answer that arrives afterwards ends the wait.
  const int before = rec_.Count("inspected");
  ASSERT_TRUE(client_->Emit("inspect", request));
  ASSERT_TRUE(Until([&] { return rec_.Count("inspected") > before; }));
  const auto* inspected = rec_.Last("inspected");
  // The request must arrive as text and not be parsed into an object: the expected dump is
  // `["{\"en\":\"SPR\",\"data\":{}}"]`, and the server names the argument's type as `string`.
  EXPECT_EQ(inspected->args[0], Json(Manager::Args{Json(request)}).dump());
  EXPECT_EQ(inspected->args[1].dump(), R"(["string"])");
}

TEST_F(Events, OneHandlerPerEventSeesEachMessageOnce) {
  int first = 0;
  int second = 0;
  client_->On("echo", [&](const Manager::Args&) { ++first; });
  client_->On("echo", [&](const Manager::Args&) { ++second; });  // replaces the first
  // Ask keeps getting its answer whichever handler is set, and also after Off, so the recorder
  // does not depend on the per-event handler.
  ASSERT_NE(Ask("echo", {Json(1)}, "echo"), nullptr);
  ASSERT_NE(Ask("echo", {Json(2)}, "echo"), nullptr);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 2);
  client_->Off("echo");
  ASSERT_NE(Ask("echo", {Json(3)}, "echo"), nullptr);
  EXPECT_EQ(second, 2);
}

TEST_F(Events, AThrowingHandlerIsReportedByEventNameAndTheConnectionGoesOn) {
  int calls = 0;
  client_->On("echo", [&](const Manager::Args&) {
    // Only the first call throws. The second echo then shows that the handler stayed registered
    // after its exception, which brings the count to 2.
    if (++calls == 1) throw std::runtime_error("bad argument");
  });
  ASSERT_NE(Ask("echo", {Json(1)}, "echo"), nullptr);
  ASSERT_EQ(rec_.errors.size(), 1u);
  // The name is searched for with its quotes, so the message has to quote the event and not merely
  // contain the word.
  EXPECT_NE(rec_.errors[0].find("'echo'"), std::string::npos) << rec_.errors[0];
  EXPECT_NE(rec_.errors[0].find("bad argument"), std::string::npos) << rec_.errors[0];
  ASSERT_NE(Ask("echo", {Json(2)}, "echo"), nullptr);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(client_->State(), ConnectionState::Open);
  EXPECT_TRUE(rec_.disconnects.empty());
}

TEST(EventsBeforeConnect, AreBufferedAndSentInOrderAfterTheNamespaceConnect) {
  boost::asio::io_context io;
  NodePeer peer("client-peer-server.js", "{}");
  ASSERT_FALSE(peer.Port().empty()) << peer.Error();
  Manager client(io, "http://127.0.0.1:" + peer.Port());
  Recorder rec;
  rec.Attach(client);
  client.Open();
  // Nothing has run the io_context yet, so Open can only have started the work. The three emits
  // below are accepted in this state and have to wait for the namespace connect.
  EXPECT_EQ(client.State(), ConnectionState::Opening);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(client.Emit("echo", Manager::Args{Json(i)}));
  // Stopping on an error as well ends a failed connection at once instead of waiting out the
  // deadline. The assertion on connects then shows the failure.
  ASSERT_TRUE(RunUntil(io, [&] { return rec.Count("echo") == 3 || !rec.errors.empty(); }));
  ASSERT_EQ(rec.connects, 1);
  // Event i must carry the number i, so a lost, repeated or reordered buffered emit shows up at
  // its index.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rec.events[static_cast<std::size_t>(i)].args.at(0), i);
}

TEST_F(Events, RefusesReservedNamesAndEmitsWhenClosed) {
  // `disconnect` is a reserved event name in Socket.IO. The refusal shows twice: as the false
  // result at once, and as an error that is collected while the loop runs. The emit after Close
  // follows the same pattern and brings the errors to two.
  EXPECT_FALSE(client_->Emit("disconnect", Manager::Args{}));
  ASSERT_TRUE(Until([&] { return rec_.errors.size() == 1; }));
  client_->Close();
  EXPECT_FALSE(client_->Emit("echo", Manager::Args{}));
  ASSERT_TRUE(Until([&] { return rec_.errors.size() == 2; }));
}

class PathPrefix : public ClientFixture {};

TEST_F(PathPrefix, UrlPathAndSocketIoPathAreJoined) {
  StartPeer({{"path", "/game/rt"}});
  ManagerOptions options = Options();
  // The slashes are uneven on purpose: the URL path `/game/` and the option `rt/` must join with a
  // single slash to reach the peer's `/game/rt`.
  options.path = "rt/";
  Connect(options, Url() + "/game/");
  EXPECT_NE(Ask("echo", {Json(1)}, "echo"), nullptr);
}

// maxHttpBufferSize 10000: the open packet announces maxPayload 10000, and the server's WebSocket
// refuses larger frames by closing the connection.
class MaxPayload : public ClientFixture {
 protected:
  static constexpr std::size_t kLimit = 10000;
  // `42["size","<text>"]` is the frame; 13 bytes of it are not the text.
  static std::string TextForFrame(std::size_t frameBytes) { return std::string(frameBytes - 13, 'x'); }

  // Only the peer is started here, because each test connects with its own options.
  void SetUp() override { StartPeer({{"maxHttpBufferSize", kLimit}}); }
};

TEST_F(MaxPayload, AFrameAtTheLimitGoesThroughAndOneByteMoreIsRefusedUnsent) {
  Connect();
  const auto* size = Ask("size", {Json(TextForFrame(kLimit))}, "size");
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->args.at(0), kLimit - 13);

  // One byte over the limit, 10001, is refused by the client itself: Emit returns false and the
  // error follows through the loop.
  EXPECT_FALSE(client_->Emit("size", Manager::Args{Json(TextForFrame(kLimit + 1))}));
  ASSERT_TRUE(Until([&] { return !rec_.errors.empty(); }));
  EXPECT_NE(rec_.errors.front().find("exceeds"), std::string::npos) << rec_.errors.front();
  // Nothing was sent: the connection is still good.
  EXPECT_NE(Ask("echo", {Json("still here")}, "echo"), nullptr);
  EXPECT_EQ(client_->State(), ConnectionState::Open);
}

TEST_F(MaxPayload, TheServerClosingOnAnOversizedFrameIsReportedAsADisconnect) {
  ManagerOptions options = Options();
  // With the client's own check off, Emit accepts the 10001-byte frame and sends it. The server
  // then closes the connection, which the client can only see as a lost transport.
  options.checkMaxPayload = false;
  Connect(options);
  ASSERT_TRUE(client_->Emit("size", Manager::Args{Json(TextForFrame(kLimit + 1))}));
  ASSERT_TRUE(Until([&] { return !rec_.disconnects.empty(); }));
  EXPECT_EQ(rec_.disconnects, std::vector<std::string>{"transport close"});
  EXPECT_EQ(client_->State(), ConnectionState::Closed);
}

}  // namespace
}  // namespace sio::test
