// Server messages through the dispatcher: the handler of the exact event name gets "data" when it
// is an object and null otherwise; nothing a message does stops the later ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/net/MessageError.hpp"
#include "game/net/ResHandlers.hpp"
#include "support/game/NetWorld.hpp"

namespace {

using gametest::NetWorld;
using Json = nlohmann::ordered_json;
using sos::test::ScriptedServer;

struct Seen {
  std::string en;
  bool hasData;
  std::string data;
};

class OnresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.Start();
    world.Connect();
    for (const char* en : {"T1", "T2"})
      game::SetResHandler(en, [this](std::string_view name, const Json* data) {
        seen.push_back({std::string(name), data != nullptr, data ? data->dump() : ""});
      });
  }
  // Pushes the arguments, then a marker message, and waits for the marker.
  void Deliver(std::vector<Json> args) {
    world.server.PushArgs(std::move(args));
    world.server.Push(ScriptedServer::Message("T2", {{"end", true}}));
    ASSERT_TRUE(world.WaitFor([&] { return !seen.empty() && seen.back().en == "T2"; }));
    seen.pop_back();
  }

  NetWorld world;
  std::vector<Seen> seen;
};

TEST_F(OnresTest, DataThatIsNotAnObjectReachesTheHandlerAsAbsent) {
  struct Case {
    const char* name;
    Json envelope;
    bool hasData;
  };
  const std::vector<Case> cases = {
      {"object", Json::parse(R"({"en":"T1","data":{"coins":"5"}})"), true},
      {"absent", Json::parse(R"({"en":"T1"})"), false},
      {"array", Json::parse(R"({"en":"T1","data":[1,2]})"), false},
      {"string", Json::parse(R"({"en":"T1","data":"{\"coins\":\"5\"}"})"), false},
      {"null", Json::parse(R"({"en":"T1","data":null})"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    Deliver({c.envelope});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hasData, c.hasData);
    if (c.hasData) {
      EXPECT_EQ(seen[0].data, R"({"coins":"5"})");
    }
  }
}

TEST_F(OnresTest, MessagesWithoutAHandlerOrAnEnvelopeAreDropped) {
  Deliver({ScriptedServer::Message("NOPE")});
  Deliver({ScriptedServer::Message("t1")});  // names match exactly
  Deliver({});
  Deliver({Json("T1")});
  Deliver({Json::parse(R"({"data":{}})")});
  Deliver({Json::parse(R"({"en":null,"data":{}})")});
  EXPECT_TRUE(seen.empty());
  // Only the first argument is the envelope.
  Deliver({ScriptedServer::Message("T1"), ScriptedServer::Message("NOPE")});
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_TRUE(world.Net().IsUsable());
}

// A handler that cannot read its message abandons it, and so does one that fails by a fault of its
// own; the next message is handled as usual.
TEST_F(OnresTest, AThrowingHandlerLeavesLaterMessagesWorking) {
  int stored = 0;
  game::SetResHandler("BAD", [&stored](std::string_view, const Json* data) {
    ++stored;  // what it stored before failing stays
    if (!data || !data->contains("coins")) throw game::MessageError("\"coins\" is missing");
    (void)data->at("mv").get<int>();  // a JSON error
  });
  game::SetResHandler("WORSE", [](std::string_view, const Json*) { throw std::out_of_range("index 9"); });
  Deliver({ScriptedServer::Message("BAD")});
  Deliver({ScriptedServer::Message("BAD", {{"coins", "1"}})});
  Deliver({ScriptedServer::Message("WORSE")});
  Deliver({ScriptedServer::Message("T1")});
  EXPECT_EQ(stored, 2);
  ASSERT_EQ(seen.size(), 1u);
  auto logged = [&](engine::LogLevel level, const std::string& a, const std::string& b) {
    for (const auto& line : world.LinesAt(level))
      if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) return true;
    return false;
  };
  // A message that cannot be read is outside input; an exception of our own is a bug.
  EXPECT_TRUE(logged(engine::LogLevel::Debug, "\"BAD\"", "\"coins\" is missing"));
  EXPECT_TRUE(logged(engine::LogLevel::Debug, "\"BAD\"", "mv"));
  EXPECT_TRUE(logged(engine::LogLevel::Error, "\"WORSE\"", "index 9"));
  EXPECT_FALSE(logged(engine::LogLevel::Debug, "\"WORSE\"", "index 9"));
}

}  // namespace
