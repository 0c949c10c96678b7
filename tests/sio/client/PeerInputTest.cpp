// Our client receiving from the official server what a JavaScript client reads without complaint:
// a lone surrogate is taken and given back unchanged; JSON nested past our limit, a number beyond
// the double range and a number as the event name drop only their packet, and the link stays.
#include "ClientFixture.hpp"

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
  bool delivered;
};

TEST_F(PeerInput, OddButWellFormedPacketsAreTakenOrDroppedAndTheLinkStays) {
  const std::vector<ServerPacket> cases = {
      {"lone high surrogate", R"(2["echo","a\ud800b"])", true},
      {"lone low surrogate in a key", R"(2["echo",{"\uDFFFk":1}])", true},
      {"nested 64 levels", "2[\"echo\"," + Nested(64) + "]", false},
      {"number as the event name", "2[1,2]", false},
      {"number beyond the double range", R"(2["echo",1E400])", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t errors = rec_.errors.size();
    const int echoes = rec_.Count("echo");
    ASSERT_TRUE(client_->Emit("raw", Manager::Args{Json(c.packet)}));
    // The marker's echo comes after the case's packet, on the same link.
    const auto* after = Ask("echo", {Json(std::string("after ") + c.name)}, "echo");
    ASSERT_NE(after, nullptr);
    if (c.delivered) {
      ASSERT_TRUE(Until([&] { return rec_.Count("echo") >= echoes + 2; }));
    }
    EXPECT_EQ(rec_.Last("echo")->args.at(0), std::string("after ") + c.name);
    EXPECT_EQ(rec_.Count("echo"), echoes + (c.delivered ? 2 : 1));
    EXPECT_EQ(rec_.errors.size(), errors + (c.delivered ? 0 : 1));
    if (!c.delivered && rec_.errors.size() > errors) {
      EXPECT_EQ(rec_.errors.back().rfind("packet dropped", 0), 0u) << rec_.errors.back();
    }
    EXPECT_TRUE(rec_.disconnects.empty());
    EXPECT_EQ(client_->State(), ConnectionState::Open);
  }
  EXPECT_EQ(rec_.events.at(0).args.at(0), "a\xED\xA0\x80" "b");
  EXPECT_EQ(rec_.events.at(2).args.at(0).begin().key(), "\xED\xBF\xBFk");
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
