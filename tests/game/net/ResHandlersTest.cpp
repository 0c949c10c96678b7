/*
 * Exercises the table that maps event names to handlers, using only the log and process state from
 * the engine. SetResHandler stores or replaces an entry, FindResHandler looks it up, and
 * DispatchRes runs it, returning true only if a handler was found and finished without throwing.
 * The table is shared by the whole process, so the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/ProcessState.hpp"
#include "game/net/MessageError.hpp"
#include "game/net/ResHandlers.hpp"

namespace {

using Json = nlohmann::ordered_json;

class ResHandlersTest : public ::testing::Test {
 protected:
  // The reset removes handlers left by earlier tests, and the sink then collects log lines for the
  // assertions.
  void SetUp() override {
    engine::ProcessState::ResetAll();
    engine::Log::SetVerbose(true);
    engine::Log::SetSink([this](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
  }
  // The sink captures this fixture, so it has to be removed before the fixture is destroyed.
  void TearDown() override {
    engine::Log::Reset();
    engine::ProcessState::ResetAll();
  }
  std::vector<std::string> lines;
};

TEST_F(ResHandlersTest, TheHandlerOfTheExactNameRunsAndALaterOneReplacesIt) {
  std::vector<std::string> calls;
  game::SetResHandler("UC", [&](std::string_view en, const Json* data) { calls.push_back("a:" + std::string(en) + (data ? data->dump() : "-")); });
  const Json data = {{"coins", "7"}};
  EXPECT_TRUE(game::DispatchRes("UC", &data));
  game::SetResHandler("UC", [&](std::string_view, const Json*) { calls.push_back("b"); });
  EXPECT_TRUE(game::DispatchRes("UC", nullptr));
  // Both lookups miss: one differs in letter case, the other merely begins with a registered name.
  EXPECT_FALSE(game::DispatchRes("uc", nullptr));
  EXPECT_FALSE(game::DispatchRes("UCR", nullptr));
  EXPECT_EQ(calls, (std::vector<std::string>{R"(a:UC{"coins":"7"})", "b"}));
  EXPECT_TRUE(lines.empty()) << "unknown events are ignored without a word";
}

TEST_F(ResHandlersTest, AProcessResetEmptiesTheTable) {
  game::SetResHandler("SPR", [](std::string_view, const Json*) {});
  ASSERT_NE(game::FindResHandler("SPR"), nullptr);
  engine::ProcessState::ResetAll();
  EXPECT_EQ(game::FindResHandler("SPR"), nullptr);
}

TEST_F(ResHandlersTest, EachKindOfFailureIsOneDebugLineNamingTheEventAndTheReason) {
  game::SetResHandler("A", [](std::string_view, const Json*) { throw game::MessageError("\"un\" is null"); });
  // Reading a missing key with at() throws the JSON library's own exception, so this covers an
  // error type other than MessageError.
  game::SetResHandler("B", [](std::string_view, const Json* data) { (void)data->at("x"); });
  game::SetResHandler("C", [](std::string_view, const Json*) { throw std::runtime_error("odd"); });
  const Json empty = Json::object();
  EXPECT_FALSE(game::DispatchRes("A", nullptr));
  EXPECT_FALSE(game::DispatchRes("B", &empty));
  EXPECT_FALSE(game::DispatchRes("C", nullptr));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("\"A\""), std::string::npos);
  EXPECT_NE(lines[0].find("\"un\" is null"), std::string::npos);
  EXPECT_NE(lines[1].find("\"B\""), std::string::npos);
  EXPECT_NE(lines[2].find("odd"), std::string::npos);
}

// A handler may replace its own entry while it runs.
TEST_F(ResHandlersTest, AHandlerMayReplaceItselfWhileRunning) {
  int first = 0;
  int second = 0;
  game::SetResHandler("X", [&](std::string_view, const Json*) {
    ++first;
    // This overwrites the entry whose handler is still running. The dispatcher has to keep the
    // running callable alive until it returns; the new one takes effect from the next dispatch.
    game::SetResHandler("X", [&](std::string_view, const Json*) { ++second; });
  });
  game::DispatchRes("X", nullptr);
  game::DispatchRes("X", nullptr);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

}  // namespace
