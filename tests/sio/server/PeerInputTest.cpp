// Inputs the official client can send that a JavaScript server reads without complaint: a lone
// surrogate in a string, deep JSON, a number beyond the double range, a number as the event name.
// Each is taken as the official server holds it (the surrogate given back unchanged, the number
// as null, the name as its text), acked events are acknowledged, and only nesting past our limit
// ends the session, with its reason. And a frame over the limit ends with a 1009 close frame.

#include <gtest/gtest.h>

#include "RawClient.hpp"
#include "ServerHarness.hpp"
#include "sio/codec/JsonText.hpp"
#include "sio/codec/Packet.hpp"

namespace sio::test {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& line : lines) all += line + "\n";
  return all;
}

// Counted on the raw lines: a report holding a lone surrogate escape is more than the test's JSON
// reader takes.
std::size_t EventLines(const NodePeer& peer) {
  std::size_t count = 0;
  for (const auto& line : peer.Lines()) count += line.starts_with(R"({"ev":"event")") ? 1 : 0;
  return count;
}

std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t b : bytes) hex += {kDigits[b >> 4], kDigits[b & 15]};
  return hex;
}

struct PeerInput {
  const char* name;
  std::string frame;  // the Engine.IO frame on the wire; the official client sends it as it stands
  std::string event;  // the event the application gets, as the official server names it
  std::string args;   // and its arguments, as the official server holds them (written by DumpJson)
};

TEST(ServerPeerInput, WellFormedPacketsAreTakenAsTheOfficialServerTakesThemAndTheSessionGoesOn) {
  const std::vector<PeerInput> cases = {
      {"lone high surrogate", R"(42["echo","a\ud800b"])", "echo", R"(["a\ud800b"])"},
      {"lone low surrogate, upper case", R"(42["echo","\uDC00z"])", "echo", R"(["\udc00z"])"},
      {"nested 64 levels in an argument", "42[\"echo\"," + Nested(64) + "]", "echo", "[" + Nested(64) + "]"},
      // To the limit: the argument is one level below the event's array.
      {"nested to the limit", "42[\"echo\"," + Nested(kMaxJsonDepth - 1) + "]", "echo", "[" + Nested(kMaxJsonDepth - 1) + "]"},
      {"number as the event name", "42[1,2]", "1", "[2]"},
      {"number as the event name, with an ack id", "427[1.5]", "1.5", "[]"},
      {"number beyond the double range", R"(42["echo",1E400,{"n":-1e999}])", "echo", R"([null,{"n":null}])"},
      {"binary event with a number as its name", R"(451-[7,{"_placeholder":true,"num":0}])", "7", R"([{"$binary":"0102"}])"},
  };
  ServerHarness h;
  auto peer = h.ConnectNode();
  ASSERT_TRUE(peer->Find("connect")) << Joined(peer->Lines());
  SeenSocket* seen = h.Last();
  std::size_t echoes = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t events = seen->events.size();
    peer->Command({{"op", "sendRaw"}, {"text", c.frame.substr(1)}});  // the client adds the message type
    if (c.frame.starts_with("451-")) peer->Command({{"op", "sendRaw"}, {"hex", "0102"}});  // its attachment
    // A marker after each case: once it is back, the case has been handled one way or the other.
    peer->Emit("echo", {std::string("after ") + c.name});
    echoes += c.event == "echo" ? 2 : 1;
    ASSERT_TRUE(h.RunUntil([&] { return EventLines(*peer) >= echoes || peer->Find("disconnect"); }))
        << Joined(peer->Lines());
    ASSERT_FALSE(peer->Find("disconnect")) << Joined(peer->Lines()) << seen->disconnectReason.value_or("");
    ASSERT_EQ(seen->events.size(), events + 2);
    EXPECT_EQ(seen->events[events].first, c.event);
    nlohmann::ordered_json args = nlohmann::ordered_json::array();
    for (const auto& arg : seen->events[events].second)
      args.push_back(arg.is_binary() ? nlohmann::ordered_json{{"$binary", Hex(arg.get_binary())}} : arg);
    EXPECT_EQ(DumpJson(args), c.args);
    EXPECT_EQ(seen->events.back().second.at(0), std::string("after ") + c.name);
  }
  // What the official client read back.
  std::vector<std::string> surrogateEchoes;
  for (const auto& line : peer->Lines())
    if (line.find("\\ud") != std::string::npos) surrogateEchoes.push_back(line);
  ASSERT_EQ(surrogateEchoes.size(), 2u) << Joined(peer->Lines());
  EXPECT_EQ(surrogateEchoes[0], R"({"ev":"event","name":"echo","args":["a\ud800b"]})");
  EXPECT_EQ(surrogateEchoes[1], R"({"ev":"event","name":"echo","args":["\udc00z"]})");
  EXPECT_TRUE(peer->Find("event")) << Joined(peer->Lines());
  bool nullsEchoed = false;
  for (const auto& report : peer->Reports())
    nullsEchoed = nullsEchoed || report.value("args", nlohmann::ordered_json()).dump() == R"([null,{"n":null}])";
  EXPECT_TRUE(nullsEchoed) << Joined(peer->Lines());
}

TEST(ServerPeerInput, AnAckedEventTheOfficialServerTakesIsAcknowledged) {
  ServerHarness h;
  auto peer = h.ConnectNode();
  ASSERT_TRUE(peer->Find("connect")) << Joined(peer->Lines());
  // Deep (far past what we used to take): the official client's ack callback runs with the value back.
  peer->Command({{"op", "emitAck"}, {"event", "ask"}, {"args", nlohmann::ordered_json::parse(Nested(1500))}});
  ASSERT_TRUE(h.RunUntil([&] { return peer->Find("ack") || peer->Find("disconnect"); })) << Joined(peer->Lines());
  ASSERT_NE(peer->Find("ack"), nullptr) << Joined(peer->Lines());
  EXPECT_EQ(DumpJson(peer->Find("ack")->at("args")), "[" + Nested(1499) + "]");
  // A number JavaScript reads as Infinity, which no official client can write: on the raw wire.
  RawClient raw(h.io);
  raw.Connect(h.Port());
  ASSERT_TRUE(h.RunUntil([&] { return raw.Frames().size() >= 1; }));
  raw.Send("40");
  raw.Send(R"(427["ask",1E400,"x"])");
  ASSERT_TRUE(h.RunUntil([&] { return raw.Count(R"(437[null,"x"])") == 1 || raw.Closed(); }));
  EXPECT_FALSE(raw.Closed());
}

TEST(ServerPeerInput, AuthTheOfficialServerTakesConnectsAndDeeperThanTheLimitIsToldWhy) {
  ServerHarness h;
  // What the official client can write: its auth reaches the application as it holds it.
  const auto deep = nlohmann::ordered_json::parse(Nested(kMaxJsonDepth - 1));
  auto peer = h.ConnectNode({{"auth", {{"deep", deep}}}});
  ASSERT_TRUE(peer->Find("connect")) << Joined(peer->Lines());
  EXPECT_EQ(DumpJson(h.Last()->auth), R"({"deep":)" + Nested(kMaxJsonDepth - 1) + "}");
  // Past the limit (only a raw peer gets there): a refused connect naming the reason, then the end.
  struct AuthCase {
    std::string frame;
    std::string answer;
  };
  const std::vector<AuthCase> cases = {
      {R"(40{"n":1E400})", ""},
      {"40{\"a\":" + Nested(kMaxJsonDepth) + "}",
       R"(44{"message":"payload refused: JSON nested deeper than )" + std::to_string(kMaxJsonDepth) + R"( levels"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame.substr(0, 20));
    const std::size_t before = h.sockets.size();
    RawClient raw(h.io);
    raw.Connect(h.Port());
    ASSERT_TRUE(h.RunUntil([&] { return raw.Frames().size() >= 1; }));
    raw.Send(c.frame);
    if (c.answer.empty()) {
      ASSERT_TRUE(h.RunUntil([&] { return h.sockets.size() > before || raw.Closed(); }));
      ASSERT_FALSE(raw.Closed());
      EXPECT_EQ(DumpJson(h.Last()->auth), R"({"n":null})");
    } else {
      ASSERT_TRUE(h.RunUntil([&] { return raw.Closed(); }));
      EXPECT_EQ(raw.Count(c.answer), 1u);
      EXPECT_EQ(h.sockets.size(), before);
    }
  }
}

TEST(ServerPeerInput, ALoneSurrogateEmittedByTheOfficialClientComesBackUnchanged) {
  ServerHarness h;
  auto peer = h.ConnectNode();
  ASSERT_TRUE(peer->Find("connect")) << Joined(peer->Lines());
  // Text cut in the middle of an emoji, as JavaScript holds it; JSON.parse of this command line
  // gives the client exactly that string.
  peer->CommandLine(R"({"op":"emit","event":"echo","args":["cut \ud83d",{"k\udfff":["\ud83d\ude00"]}]})");
  // The echo's report holds the escapes too, which the test's JSON reader refuses: waited for as a line.
  ASSERT_TRUE(h.RunUntil([&] { return peer->Lines().size() >= 2 || peer->Find("disconnect"); }))
      << Joined(peer->Lines());
  ASSERT_FALSE(peer->Find("disconnect"));
  ASSERT_EQ(h.Last()->events.size(), 1u);
  const auto& args = h.Last()->events.at(0).second;
  EXPECT_EQ(args.at(0).get<std::string>(), "cut \xED\xA0\xBD");
  EXPECT_EQ(args.at(1).begin().key(), "k\xED\xBF\xBF");
  EXPECT_EQ(args.at(1).begin().value().at(0).get<std::string>(), "\xF0\x9F\x98\x80");  // a whole pair is plain UTF-8
  EXPECT_EQ(peer->Lines().back(),
            "{\"ev\":\"event\",\"name\":\"echo\",\"args\":[\"cut \\ud83d\",{\"k\\udfff\":[\"\xF0\x9F\x98\x80\"]}]}");
}

TEST(ServerPeerInput, AnOversizedFrameEndsWithA1009CloseFrameEveryTime) {
  constexpr std::size_t kLimit = 10000;
  ServerOptions options;
  options.maxPayload = kLimit;
  ServerHarness h(options);
  auto peer = h.ConnectNode();
  ASSERT_TRUE(peer->Find("connect")) << Joined(peer->Lines());
  constexpr int kRuns = 20;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    if (run > 0) {
      peer->Command({{"op", "connect"}});
      ASSERT_TRUE(h.RunUntil([&] { return peer->Count("connect") > static_cast<std::size_t>(run); }))
          << Joined(peer->Lines());
    }
    // Far more than the socket buffers hold: the client is still writing when the server has done
    // with the frame.
    peer->Command({{"op", "emitRepeat"}, {"event", "echo"}, {"char", "x"}, {"count", 400 * kLimit}});
    ASSERT_TRUE(h.RunUntil([&] { return peer->Count("disconnect") > static_cast<std::size_t>(run); }))
        << Joined(peer->Lines());
  }
  std::vector<int> codes;
  for (const auto& report : peer->Reports())
    if (report.value("ev", "") == "disconnect") codes.push_back(report.value("code", 0));
  EXPECT_EQ(codes, std::vector<int>(kRuns, 1009)) << Joined(peer->Lines());
  ASSERT_TRUE(h.RunUntil([&] { return h.server->SocketCount() == 0; }));
  for (const auto& seen : h.sockets) EXPECT_EQ(seen.disconnectReason, reason::kTransportError);
}

}  // namespace
}  // namespace sio::test
