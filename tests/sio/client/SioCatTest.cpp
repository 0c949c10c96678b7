// sio-cat driven through its standard input and output, against the official server.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "NodePeer.hpp"
#include "support/ChildProcess.hpp"

namespace sio::test {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

constexpr auto kWait = 20s;

class SioCat : public ::testing::Test {
 protected:
  void SetUp() override {
    peer_ = std::make_unique<NodePeer>("client-peer-server.js", "{}");
    ASSERT_FALSE(peer_->Port().empty()) << peer_->Error();
    // The program needs the peer's port on its command line, so the peer has to be up first. Its
    // first output line must be the connect event, which SetUp consumes so that tests start at
    // their own output.
    cat_ = std::make_unique<ChildProcess>(std::vector<std::string>{SOS_SIO_CAT, "http://127.0.0.1:" + peer_->Port()});
    ASSERT_TRUE(cat_->Started()) << cat_->Error();
    auto connect = Next();
    ASSERT_EQ(connect.value("event", ""), "connect") << connect.dump();
    ASSERT_FALSE(connect.value("id", "").empty());
  }

  // A timeout gives a null value, and text that is not JSON gives a discarded value instead of an
  // exception. Neither dumps to a line that a test expects.
  Json Next() {
    auto line = cat_->ReadLine(kWait);
    if (!line) return Json();
    return Json::parse(*line, nullptr, false);
  }

  std::unique_ptr<NodePeer> peer_;
  std::unique_ptr<ChildProcess> cat_;
};

TEST_F(SioCat, EmitsEachLineAndPrintsEachEventAsOneJsonLine) {
  // The spacing is irregular on purpose: two blanks between arguments and one inside the array.
  // The output must still be compact, with `z` before `a`.
  ASSERT_TRUE(cat_->Write("echo \"h\xc3\xa9\" {\"z\":1,\"a\":[1, 2]}  null 3.5\n"));
  EXPECT_EQ(Next().dump(), R"({"event":"echo","args":["hé",{"z":1,"a":[1,2]},null,3.5]})");
  // A bad line is reported on stderr and skipped; an event without arguments is fine.
  ASSERT_TRUE(cat_->Write("echo [1,\nordered\n"));
  EXPECT_EQ(Next().dump(), R"({"event":"ordered","args":[{"z":1,"a":2,"m":{"y":true,"b":null,"k":[3,{"q":"r","c":"d"}]}},"hé 日本 😀"]})");
  // End of input acts as a request to close: the program reports its own disconnect and exits with
  // 0.
  cat_->CloseStdin();
  EXPECT_EQ(Next().dump(), R"({"event":"disconnect","reason":"io client disconnect"})");
  EXPECT_EQ(cat_->Wait(kWait), 0);
}

TEST_F(SioCat, ALoneSurrogateGoesOutAndComesBackAsTheSameEscape) {
  // Typed as JSON.stringify writes it; the server sees a lone U+D83D and echoes it.
  ASSERT_TRUE(cat_->Write(R"(inspect "cut \ud83d" {"\udc00":1})" "\n"));
  // The raw line is read here instead of using Next, because parsing and dumping it again would
  // hide how the program itself wrote the escape.
  auto line = cat_->ReadLine(kWait);
  ASSERT_TRUE(line);
  // The backslash is doubled because the server's answer is JSON text inside a JSON string. In the
  // echo below the surrogate is the argument itself, so a single backslash remains.
  EXPECT_EQ(*line, R"({"event":"inspected","args":["[\"cut \\ud83d\",{\"\\udc00\":1}]",["string","object"]]})");
  ASSERT_TRUE(cat_->Write(R"(echo "cut \ud83d")" "\n"));
  line = cat_->ReadLine(kWait);
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, R"({"event":"echo","args":["cut \ud83d"]})");
}

TEST_F(SioCat, ServerDisconnectEndsTheProgram) {
  ASSERT_TRUE(cat_->Write("kick\n"));
  EXPECT_EQ(Next().dump(), R"({"event":"disconnect","reason":"io server disconnect"})");
  EXPECT_EQ(cat_->Wait(kWait), 0);
}

TEST(SioCatNoServer, ExitsWithAnErrorWhenItCannotConnect) {
  // Port 1 is expected to have no listener, so the connection fails and the exit code is 1.
  ChildProcess cat({SOS_SIO_CAT, "http://127.0.0.1:1"});
  ASSERT_TRUE(cat.Started()) << cat.Error();
  EXPECT_EQ(cat.Wait(kWait), 1);
}

}  // namespace
}  // namespace sio::test
