// Inputs the official client can send that a JavaScript server reads without complaint: a lone
// surrogate in a string, JSON nested past our limit, a number beyond the double range, a number as
// the event name. The first is taken and given back unchanged; the others drop only their packet.
// And a frame over the limit ends with a 1009 close frame, every time.

#include <gtest/gtest.h>

#include "ServerHarness.hpp"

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

struct PeerInput {
  const char* name;
  std::string frame;  // the Engine.IO frame on the wire; the official client sends it as it stands
  bool delivered;
};

TEST(ServerPeerInput, OddButWellFormedPacketsAreTakenOrDroppedAndTheSessionGoesOn) {
  const std::vector<PeerInput> cases = {
      {"lone high surrogate", R"(42["echo","a\ud800b"])", true},
      {"lone low surrogate, upper case", R"(42["echo","\uDC00z"])", true},
      {"nested 64 levels in an argument", "42[\"echo\"," + Nested(64) + "]", false},
      {"nested 500 levels", "42[\"echo\"," + Nested(500) + "]", false},
      {"number as the event name", "42[1,2]", false},
      {"number as the event name, with an ack id", "427[1.5]", false},
      {"number beyond the double range", R"(42["echo",1E400])", false},
      {"binary event with a number as its name", R"(451-[7,{"_placeholder":true,"num":0}])", false},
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
    echoes += c.delivered ? 2 : 1;
    ASSERT_TRUE(h.RunUntil([&] { return EventLines(*peer) >= echoes || peer->Find("disconnect"); }))
        << Joined(peer->Lines());
    ASSERT_FALSE(peer->Find("disconnect")) << Joined(peer->Lines()) << seen->disconnectReason.value_or("");
    EXPECT_EQ(seen->events.size(), events + (c.delivered ? 2 : 1));
    EXPECT_EQ(seen->events.back().second.at(0), std::string("after ") + c.name);
  }
  // What the application got, and what the official client read back.
  EXPECT_EQ(seen->events.at(0).second.at(0).get<std::string>(), "a\xED\xA0\x80" "b");
  EXPECT_EQ(seen->events.at(2).second.at(0).get<std::string>(), "\xED\xB0\x80z");
  std::vector<std::string> surrogateEchoes;
  for (const auto& line : peer->Lines())
    if (line.find("\\ud") != std::string::npos) surrogateEchoes.push_back(line);
  ASSERT_EQ(surrogateEchoes.size(), 2u) << Joined(peer->Lines());
  EXPECT_EQ(surrogateEchoes[0], R"({"ev":"event","name":"echo","args":["a\ud800b"]})");
  EXPECT_EQ(surrogateEchoes[1], R"({"ev":"event","name":"echo","args":["\udc00z"]})");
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
