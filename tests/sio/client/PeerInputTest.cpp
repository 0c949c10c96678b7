// Our client receiving from the official server what a JavaScript client reads without complaint:
// each is taken as the official client holds it (a lone surrogate unchanged, deep JSON, a number
// beyond the double range as null, a number as the event name as its text) and the link stays;
// only nesting past our limit ends it.
#include "ClientFixture.hpp"
#include "sio/codec/JsonText.hpp"
#include "sio/codec/Packet.hpp"

namespace sio::test {
namespace {

class PeerInput : public ClientFixture {
 protected:
  void SetUp() override {
    StartPeer();
    Connect();
  }
};

std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct ServerPacket {
  const char* name;
  std::string packet;  // the Socket.IO packet the server sends as it stands
  std::string event;   // the event we deliver, as the official client names it
  std::string args;    // and its arguments as the official client holds them (written by DumpJson)
};

TEST_F(PeerInput, WellFormedPacketsAreTakenAsTheOfficialClientTakesThemAndTheLinkStays) {
  const std::vector<ServerPacket> cases = {
      {"lone high surrogate", R"(2["echo","a\ud800b"])", "echo", R"(["a\ud800b"])"},
      {"lone low surrogate in a key", R"(2["echo",{"\uDFFFk":1}])", "echo", R"([{"\udfffk":1}])"},
      {"nested to the limit", "2[\"echo\"," + Nested(kMaxJsonDepth - 1) + "]", "echo", "[" + Nested(kMaxJsonDepth - 1) + "]"},
      {"number as the event name", "2[1,2]", "1", "[2]"},
      {"number beyond the double range", R"(2["echo",1E400])", "echo", "[null]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t events = rec_.events.size();
    ASSERT_TRUE(client_->Emit("raw", Manager::Args{Json(c.packet)}));
    // The marker's echo comes after the case's packet, on the same link.
    ASSERT_TRUE(client_->Emit("echo", Manager::Args{Json(std::string("after ") + c.name)}));
    ASSERT_TRUE(Until([&] { return rec_.events.size() >= events + 2 || !rec_.disconnects.empty(); }));
    ASSERT_EQ(rec_.events.size(), events + 2);
    EXPECT_EQ(rec_.events[events].name, c.event);
    EXPECT_EQ(DumpJson(Json(rec_.events[events].args)), c.args);
    EXPECT_EQ(rec_.Last("echo")->args.at(0), std::string("after ") + c.name);
    EXPECT_TRUE(rec_.errors.empty()) << rec_.errors.front();
    EXPECT_TRUE(rec_.disconnects.empty());
    EXPECT_EQ(client_->State(), ConnectionState::Open);
  }
}

TEST_F(PeerInput, NestingPastTheLimitEndsTheLinkAsAParseError) {
  ASSERT_TRUE(client_->Emit("raw", Manager::Args{Json("2[\"echo\"," + Nested(kMaxJsonDepth) + "]")}));
  ASSERT_TRUE(Until([&] { return !rec_.disconnects.empty(); }));
  EXPECT_EQ(rec_.disconnects.front(), "parse error");
  EXPECT_EQ(rec_.Count("echo"), 0);
}

TEST_F(PeerInput, ALoneSurrogateWeEmitReachesTheServerAsOneAndComesBackUnchanged) {
  const Json cut("cut \xED\xA0\xBD");  // text cut in the middle of an emoji, as JavaScript holds it
  const auto* inspected = Ask("inspect", {cut}, "inspected");
  ASSERT_NE(inspected, nullptr);
  // The server's JSON.stringify of what it received: a lone U+D83D, not a replacement character.
  EXPECT_EQ(inspected->args.at(0), R"(["cut \ud83d"])");
  EXPECT_EQ(inspected->args.at(1), Json::array({"string"}));
  const auto* echo = Ask("echo", {cut}, "echo");
  ASSERT_NE(echo, nullptr);
  EXPECT_EQ(echo->args.at(0), cut);
}

}  // namespace
}  // namespace sio::test
