/*
 * Checks the table that maps a server event name to its handler: which handler a dispatch runs,
 * when the table is emptied, and what happens when a handler throws. The fixture records log
 * lines, their levels and the names carried by HandlerFailed, so a test can tell a bad message
 * from a failing handler by what was reported. The table is process-wide state, so the fixture
 * resets it before and after each test.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/ProcessState.hpp"
#include "game/net/MessageError.hpp"
#include "game/net/NetEvents.hpp"
#include "game/net/ResHandlers.hpp"

namespace {

using Json = nlohmann::ordered_json;

class ResHandlersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ProcessState::ResetAll();
    engine::Log::SetVerbose(true);
    // One call appends to both vectors, so levels[i] belongs to lines[i]; clear them together or
    // the pairing is lost.
    engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
      levels.push_back(level);
      lines.emplace_back(line);
    });
    game::ListenToNet([this](game::NetEvent event, std::string_view en) {
      if (event == game::NetEvent::HandlerFailed) failed.emplace_back(en);
    });
  }
  void TearDown() override {
    // The sink and the listener captured this fixture, so the global state is reset here, while
    // the vectors they write to still exist.
    engine::Log::Reset();
    engine::ProcessState::ResetAll();
  }
  std::vector<std::string> lines;
  std::vector<engine::LogLevel> levels;
  std::vector<std::string> failed;  // the event names of HandlerFailed
};

TEST_F(ResHandlersTest, TheHandlerOfTheExactNameRunsAndALaterOneReplacesIt) {
  std::vector<std::string> calls;
  game::SetResHandler("UC", [&](std::string_view en, const Json* data) { calls.push_back("a:" + std::string(en) + (data ? data->dump() : "-")); });
  // nlohmann reads a list of pairs whose first items are strings as an object, so this is
  // {"coins":"7"} and not an array.
  const Json data = {{"coins", "7"}};
  EXPECT_TRUE(game::DispatchRes("UC", &data));
  game::SetResHandler("UC", [&](std::string_view, const Json*) { calls.push_back("b"); });
  EXPECT_TRUE(game::DispatchRes("UC", nullptr));
  // Lookup takes the whole name and its case: neither "uc" nor the longer "UCR" reaches the
  // handler of "UC".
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

// A message the handler cannot read is outside input: one Debug line naming the event and the reason.
TEST_F(ResHandlersTest, AnUnreadableMessageIsOneDebugLineNamingTheEventAndTheReason) {
  game::SetResHandler("A", [](std::string_view, const Json*) { throw game::MessageError("\"un\" is null"); });
  // On a const object, at() with an absent key throws the JSON library's own exception, not a
  // MessageError; dispatch must treat both as an unreadable message.
  game::SetResHandler("B", [](std::string_view, const Json* data) { (void)data->at("x"); });
  const Json empty = Json::object();
  EXPECT_FALSE(game::DispatchRes("A", nullptr));
  EXPECT_FALSE(game::DispatchRes("B", &empty));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(levels, (std::vector<engine::LogLevel>{engine::LogLevel::Debug, engine::LogLevel::Debug}));
  EXPECT_NE(lines[0].find("\"A\""), std::string::npos);
  EXPECT_NE(lines[0].find("\"un\" is null"), std::string::npos);
  EXPECT_NE(lines[1].find("\"B\""), std::string::npos);
  EXPECT_TRUE(failed.empty()) << "a bad message is no failed handler";
}

// Any other exception is our own fault: an Error line with the event's name and the reason, and the
// HandlerFailed event for it; the next message is handled as usual.
TEST_F(ResHandlersTest, AProgrammingErrorInAHandlerIsAnErrorLineAndAnEvent) {
  struct Case {
    std::string en;
    std::function<void()> fault;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"C", [] { throw std::runtime_error("odd"); }, "odd"},
      {"D", [] { throw std::logic_error("a broken promise"); }, "a broken promise"},
      {"E", [] { (void)std::vector<int>{}.at(3); }, "vector"},
      {"F", [] { throw std::bad_alloc(); }, "bad_alloc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.en);
    // Emptied for each case, so the count of one line and the single failed name belong to this
    // case alone.
    lines.clear();
    levels.clear();
    failed.clear();
    // The handler keeps a reference into cases and stays in the table after its turn; that holds
    // because cases outlives the loop and each name is dispatched once.
    game::SetResHandler(c.en, [&c](std::string_view, const Json*) { c.fault(); });
    EXPECT_FALSE(game::DispatchRes(c.en, nullptr));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(levels[0], engine::LogLevel::Error);
    EXPECT_NE(lines[0].find("\"" + c.en + "\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    EXPECT_EQ(failed, std::vector<std::string>{c.en});
  }
  int later = 0;
  game::SetResHandler("G", [&](std::string_view, const Json*) { ++later; });
  EXPECT_TRUE(game::DispatchRes("G", nullptr));
  EXPECT_EQ(later, 1);
}

// A handler may replace its own entry while it runs.
TEST_F(ResHandlersTest, AHandlerMayReplaceItselfWhileRunning) {
  int first = 0;
  int second = 0;
  // The first dispatch gives first 1 and second 0, the next one second 1. The running closure must
  // survive its own replacement, so dispatch cannot rely on the table entry alone to keep it
  // alive.
  game::SetResHandler("X", [&](std::string_view, const Json*) {
    ++first;
    game::SetResHandler("X", [&](std::string_view, const Json*) { ++second; });
  });
  game::DispatchRes("X", nullptr);
  game::DispatchRes("X", nullptr);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

}  // namespace
