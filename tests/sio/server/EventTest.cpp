// Events both ways with the official client: argument kinds, key order, unicode, acks, binary.

#include <gtest/gtest.h>

#include "ServerHarness.hpp"

namespace sio::test {
namespace {

// Puts the arguments into one array text, so that comparing two lists also compares the order of
// object keys.
std::string Dump(const ServerSocket::Args& args) {
  auto array = nlohmann::ordered_json::array();
  for (const auto& arg : args) array.push_back(arg);
  return array.dump();
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& line : lines) all += line + "\n";
  return all;
}

struct ArgsCase {
  const char* name;
  const char* args;  // a JSON array: the arguments after the event name
};

// Each text is parsed and dumped again before comparing, so spacing and escape style here do not
// matter, but values and key order do.
const ArgsCase kArgCases[] = {
    {"text", R"(["hello"])"},
    {"empty text", R"([""])"},
    {"no arguments", R"([])"},
    {"object keys in arrival order", R"([{"zeta":1,"alpha":{"y":true,"b":null},"mid":[3,2,1]}])"},
    {"unicode", R"(["héllo wörld ✓ 日本語 😀",{"ключ":"значение"}])"},
    {"escapes", R"(["quote \" backslash \\ newline \n tab \t nul \u0000 e\u0301"])"},
    {"every kind", R"([1,-2.5,true,false,null,"x",[],{}])"},
    {"nested", R"([[[[["deep"]]]],{"a":{"b":{"c":{"d":[1]}}}}])"},
};

// One official client for the whole table: each case goes client -> server -> client.
TEST(ServerEvents, ArgumentsSurviveBothDirectionsExactly) {
  ServerHarness h;
  auto peer = h.ConnectNode();
  ASSERT_TRUE(peer->Find("connect")) << Joined(peer->Lines());
  SeenSocket* seen = h.Last();

  // Counts the cases sent so far, starting at 1. The peer and the recorded events live through the
  // whole table, so the current case is at index - 1.
  std::size_t index = 0;
  for (const auto& c : kArgCases) {
    SCOPED_TRACE(c.name);
    const auto args = nlohmann::ordered_json::parse(c.args);
    peer->Emit("echo", args);
    ++index;
    // Both sides are awaited, since our handler sees the event before the client has its echo
    // back.
    ASSERT_TRUE(h.RunUntil([&] { return seen->events.size() >= index && peer->Count("event") >= index; }));

    EXPECT_EQ(seen->events[index - 1].first, "echo");
    EXPECT_EQ(Dump(seen->events[index - 1].second), args.dump()) << "as our application got them";

    const auto& reports = peer->Reports();
    std::size_t nth = 0;
    for (const auto& report : reports) {
      // Reports of other kinds are skipped before `++nth` is reached, so only events are counted.
      // With the reports connect, event, event and index 2, the connect leaves nth at 0 and the
      // second event is the one checked.
      if (report.value("ev", "") != "event" || ++nth != index) continue;
      EXPECT_EQ(report.at("name"), "echo");
      EXPECT_EQ(report.at("args").dump(), args.dump()) << "as the official client got them back";
    }
  }
}

TEST(ServerEvents, ServerEmitsByIdAndByHandleAndNotToGoneSockets) {
  ServerHarness h;
  auto peer = h.ConnectNode();
  ASSERT_TRUE(peer->Find("connect")) << Joined(peer->Lines());
  SeenSocket* seen = h.Last();

  h.server->Emit(seen->id, "byId", {nlohmann::ordered_json{{"b", 2}, {"a", 1}}});
  seen->ref.Emit("byRef", {"x", 3});
  // An unknown id and an empty handle have no socket behind them, and both calls must simply
  // return. The two events awaited below are "byId" and "byRef".
  h.server->Emit("no-such-socket", "lost", {1});
  SocketRef{}.Emit("lost", {1});
  ASSERT_TRUE(h.RunUntil([&] { return peer->Count("event") >= 2; }));
  // Keys as we wrote them, not sorted: compare the client's own text.
  EXPECT_NE(Joined(peer->Lines()).find(R"({"ev":"event","name":"byId","args":[{"b":2,"a":1}]})"), std::string::npos)
      << Joined(peer->Lines());
  EXPECT_NE(Joined(peer->Lines()).find(R"({"ev":"event","name":"byRef","args":["x",3]})"), std::string::npos);
}

TEST(ServerEvents, AcknowledgementsAreAnsweredOnceAndUnhandledEventsAreDropped) {
  ServerHarness h;
  // Lives outside the handler so that a copy of the reply can be called after the handler has
  // returned.
  ServerSocket::Reply kept;
  h.extra = [&](ServerSocket& socket) {
    socket.OnWithAck("twice", [&](const ServerSocket::Args&, const ServerSocket::Reply& reply) {
      reply({"first"});
      // The acknowledgement was already used by "first", so this one must not reach the client.
      reply({"second"});
      kept = reply;
    });
  };
  auto peer = h.ConnectNode();
  ASSERT_TRUE(peer->Find("connect")) << Joined(peer->Lines());

  peer->Command({{"op", "emitAck"}, {"event", "ask"}, {"args", {1, "two", {{"k", "v"}}}}});
  peer->Command({{"op", "emitAck"}, {"event", "twice"}, {"args", nlohmann::ordered_json::array()}});
  // Nothing handles this event and it asks for no answer. The echo sent after it shows that the
  // session carries on.
  peer->Command({{"op", "emit"}, {"event", "nobody-listens"}, {"args", {1}}});
  peer->Emit("echo", {"after"});
  ASSERT_TRUE(h.RunUntil([&] { return peer->Count("ack") >= 2 && peer->Count("event") >= 1; }));
  kept({"late"});
  // Frames keep their order: had the late reply gone out, it would come before this echo.
  peer->Emit("echo", {"fence"});
  ASSERT_TRUE(h.RunUntil([&] { return peer->Count("event") >= 2; }));

  std::vector<std::string> acks;
  for (const auto& report : peer->Reports())
    if (report.value("ev", "") == "ack") acks.push_back(report.at("event").get<std::string>() + report.at("args").dump());
  EXPECT_EQ(acks, (std::vector<std::string>{R"(ask[1,"two",{"k":"v"}])", R"(twice["first"])"}));
  // The five are "ask", "twice", "nobody-listens" and the two echoes.
  EXPECT_EQ(h.Last()->events.size(), 5u) << "every event reaches OnAny, handled or not";
  EXPECT_FALSE(peer->Find("disconnect"));
}

TEST(ServerEvents, BinaryArgumentsArriveAsBinaryAndGoBackAsBinary) {
  ServerHarness h;
  auto peer = h.ConnectNode();
  ASSERT_TRUE(peer->Find("connect")) << Joined(peer->Lines());
  // The bytes include a zero and an FF, which is never valid in UTF-8, so treating them as text
  // anywhere on the way would damage them.
  peer->Command({{"op", "emitBinary"}, {"event", "echo"}, {"hex", "00ff10"}});
  ASSERT_TRUE(h.RunUntil([&] { return peer->Count("event") >= 1; }));

  const auto& [event, args] = h.Last()->events.at(0);
  EXPECT_EQ(event, "echo");
  ASSERT_EQ(args.size(), 1u);
  // Must hold before the next step, because get_binary() throws on any other kind of value.
  ASSERT_TRUE(args[0].is_binary());
  const auto& bytes = args[0].get_binary();
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), (std::vector<std::uint8_t>{0x00, 0xff, 0x10}));
  // The client reports a binary argument as an object with its hex digits, so this shows the echo
  // went back as binary and not as text or an array of numbers.
  EXPECT_EQ(peer->Find("event")->at("args").dump(), R"([{"$binary":"00ff10"}])");
}

TEST(ServerEvents, ThrowingHandlerIsLoggedAndTheSessionGoesOn) {
  ServerOptions options;
  std::vector<std::string> logged;
  // Set before the harness is built, because the options are handed over in its constructor.
  options.log = [&](const std::string& line) { logged.push_back(line); };
  ServerHarness h(options);
  h.extra = [](ServerSocket& socket) {
    // What careless game code does with a peer's number where it expected text.
    socket.On("name", [](const ServerSocket::Args& args) { (void)args.at(0).get<std::string>(); });
  };
  auto peer = h.ConnectNode();
  ASSERT_TRUE(peer->Find("connect")) << Joined(peer->Lines());
  // 42 is not a string, so the handler above throws. The echo that follows is the fence: once it
  // is answered, "name" has already been dealt with and its log line can be checked.
  peer->Emit("name", {42});
  peer->Emit("echo", {"still here"});
  ASSERT_TRUE(h.RunUntil([&] { return peer->Count("event") >= 1; }));
  EXPECT_EQ(peer->Find("event")->at("args").dump(), R"(["still here"])");
  // Exactly one line: the failure is logged once, and the echo adds nothing.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("'name'"), std::string::npos) << logged[0];
}

}  // namespace
}  // namespace sio::test
