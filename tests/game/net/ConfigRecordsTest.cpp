/*
 * Feeds JSON messages to the readers for the version check, the configuration and the two
 * maintenance messages, then checks the stored values and the panels that open. Each reader takes
 * a pointer to the parsed message and throws MessageError when it cannot go on; Read turns that
 * into false. The readers store into static fields and open panels in the world, so the table
 * tests call Fresh before each row to begin with a newly launched game.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "game/net/ConfigData.hpp"
#include "game/net/MMNStart.hpp"
#include "game/net/MMOpen.hpp"
#include "game/net/MessageError.hpp"
#include "game/net/VersionCheck.hpp"
#include "support/game/GameWorld.hpp"

namespace {

using gametest::GameWorld;
using Json = nlohmann::ordered_json;

const std::string kVersion = "MainCanvas/VersionPanel";
const std::string kNoticeText = "MMStartAfter/Panel/Text";
const std::string kMaintenanceText = "MaintenanceCanvas/Panel/Text";

class ConfigRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  void Fresh() {
    world.Launch();
    world.Advance(3.2);
  }
  // Runs a reader on the parsed message; true when it read it to the end.
  template <class Reader>
  static bool Read(Reader reader, const char* json) {
    // Parsing stays outside the try block, so a typing error in a test's JSON shows up as a
    // failure of the test and not as a message the reader refused. Other exceptions from the
    // reader pass through as well.
    const Json data = Json::parse(json);
    try {
      reader(&data);
      return true;
    } catch (const game::MessageError&) {
      return false;
    }
  }
  GameWorld world;
};

// Both keys are required, as JSON booleans or as the words true and false in any of the letter
// cases listed. Numbers, null, other words and values with quotes inside the string are refused.
// Either flag being true opens the prompt, so FU alone is enough, and FU also makes the update a
// forced one. A refused message opens nothing.
TEST_F(ConfigRecordsTest, VersionVerdictOpensThePromptOnlyForAnUpdate) {
  struct Case {
    const char* json;
    bool read;
    bool prompt;
    bool forced;
  };
  const Case cases[] = {
      {R"({"UPV":"True","FU":"False"})", true, true, false},
      {R"({"UPV":false,"FU":true})", true, true, true},
      {R"({"FU":"TRUE","UPV":"true"})", true, true, true},
      {R"({"UPV":"false","FU":"FALSE"})", true, false, false},
      {R"({})", false, false, false},
      {R"({"UPV":"True"})", false, false, false},
      {R"({"FU":"True"})", false, false, false},
      {R"({"UPV":"yes","FU":"True"})", false, false, false},
      {R"({"UPV":null,"FU":"True"})", false, false, false},
      {R"({"UPV":"\"True\"","FU":"True"})", false, false, false},
      {R"({"UPV":1,"FU":1})", false, false, false},
  };
  for (const auto& c : cases) {
    Fresh();
    EXPECT_EQ(Read(game::GetVersionData, c.json), c.read) << c.json;
    EXPECT_EQ(world.Shown(kVersion), c.prompt) << c.json;
    EXPECT_EQ(world.Shell().isFUTrue, c.forced) << c.json;
  }
  Fresh();
  Read(game::GetVersionData, R"({"UPV":"True","FU":"maybe"})");
  EXPECT_TRUE(game::VersionCheck::upv) << "the value read before the failing one stays";
  // Called directly because Read always passes the address of a real message and so cannot test a
  // null pointer.
  EXPECT_THROW(game::GetVersionData(nullptr), game::MessageError);
}

// One MMJSON record serves both panels: the screen counts down remove_after and the notice counts
// down start_after. Unlike the version reader, this one accepts values with an extra pair of
// quotes inside the string.
TEST_F(ConfigRecordsTest, MaintenanceNowShowsTheScreenAndWithANoticeAlsoTheNotice) {
  ASSERT_TRUE(Read(game::SetConfigData,
                   R"({"URL":"\"https://example.org/app\"","COLLECT_COINS":"\"500\"","MM":"True","MMN":"\"True\"",
                       "ne":"SP","MMJSON":{"start_after":"\"90\"","remove_after":120,"text":"\"Back in \""}})"));
  EXPECT_EQ(game::ConfigData::downloadurl, "https://example.org/app");
  EXPECT_EQ(game::ConfigData::collectCoins, 500);
  EXPECT_TRUE(game::ConfigData::MM);
  EXPECT_TRUE(game::ConfigData::MMN);
  EXPECT_EQ(game::ConfigData::ne, "SP");
  EXPECT_TRUE(world.Shown("MaintenanceCanvas"));
  // The first second is taken off as soon as the panel opens, so 120 s shows as 119 s, which is
  // 00:01:59, without any time advanced.
  EXPECT_EQ(world.TextOf(kMaintenanceText), "Back in 00:01:59");
  EXPECT_TRUE(world.Shown("MMStartAfter"));
  EXPECT_EQ(world.TextOf(kNoticeText), "Back in 00:01:29") << "the quoted 90 counts down 90 seconds";
  EXPECT_EQ(game::MMNStart::remove_after, 120);
  world.Advance(1.0);
  EXPECT_EQ(world.TextOf(kNoticeText), "Back in 00:01:28");
}

// A value that is present but makes no sense is replaced rather than refused: "lots" becomes 0,
// "no" and "1" become false, and the number 5 is kept as the text "5". With both flags false the
// message needs no MMJSON. A missing key or a null is a different matter and fails, as the next
// tests show.
TEST_F(ConfigRecordsTest, TolerantValuesThatDoNotParseGiveZeroOrFalse) {
  ASSERT_TRUE(Read(game::SetConfigData,
                   R"({"URL":5,"COLLECT_COINS":"lots","MM":"no","MMN":"1","ne":"none"})"));
  EXPECT_EQ(game::ConfigData::downloadurl, "5");
  EXPECT_EQ(game::ConfigData::collectCoins, 0);
  EXPECT_FALSE(game::ConfigData::MM);
  EXPECT_FALSE(game::ConfigData::MMN);
  EXPECT_EQ(game::ConfigData::ne, "none");
  EXPECT_FALSE(world.Shown("MaintenanceCanvas"));
  EXPECT_FALSE(world.Shown("MMStartAfter"));

  ASSERT_TRUE(Read(game::MMStartafter, R"({"start_after":"soon","remove_after":"x","text":"Soon "})"));
  EXPECT_EQ(game::MMNStart::start_after, 0);
  EXPECT_TRUE(world.Shown("MMStartAfter")) << "a notice with no time is still shown";
}

TEST_F(ConfigRecordsTest, UnreadableConfigurationStopsWhereItFails) {
  // A complete record, so the rows that use it can fail only through the top-level key they leave
  // out or set to null.
  const char* kNotice = R"({"start_after":60,"remove_after":60,"text":"T "})";
  struct Case {
    // Owns its text, because many rows are joined from pieces and a plain pointer to such a
    // temporary string would dangle.
    std::string json;
    bool maintenance;  // the maintenance screen was shown before the failure
  };
  // The three top-level values that are not flags, without braces, so that a row can add its flags
  // and record after them.
  const std::string five = R"("URL":"u","COLLECT_COINS":1,"ne":"none")";
  // The top-level values have to be read before any panel opens: with MM true and a good record, a
  // missing MMN or ne still leaves the maintenance screen closed. MMJSON is needed as soon as one
  // flag is true, and must be an object with the keys of the panel concerned. The screen opens
  // before the notice is read, which is why only the last row leaves it showing.
  const Case cases[] = {
      {R"({"COLLECT_COINS":1,"MM":"False","MMN":"False","ne":"SP"})", false},
      {R"({"URL":"u","MM":"False","MMN":"False","ne":"SP"})", false},
      {R"({"URL":"u","COLLECT_COINS":1,"MMN":"True","ne":"SP","MMJSON":)" + std::string(kNotice) + "}", false},
      {R"({"URL":"u","COLLECT_COINS":1,"MM":"True","ne":"SP","MMJSON":)" + std::string(kNotice) + "}", false},
      {R"({"URL":"u","COLLECT_COINS":1,"MM":"True","MMN":"True","MMJSON":)" + std::string(kNotice) + "}", false},
      {R"({"URL":null,"COLLECT_COINS":1,"MM":"True","MMN":"True","ne":"SP","MMJSON":)" + std::string(kNotice) + "}", false},
      {R"({"URL":"u","COLLECT_COINS":null,"MM":"True","MMN":"True","ne":"SP","MMJSON":)" + std::string(kNotice) + "}", false},
      {R"({"URL":"u","COLLECT_COINS":1,"MM":"True","MMN":"True","ne":null,"MMJSON":)" + std::string(kNotice) + "}", false},
      {"{" + five + R"(,"MM":"True","MMN":"False"})", false},
      {"{" + five + R"(,"MM":"True","MMN":"True","MMJSON":[1]})", false},
      {"{" + five + R"(,"MM":"True","MMN":"False","MMJSON":{"text":"T "}})", false},
      {"{" + five + R"(,"MM":"True","MMN":"False","MMJSON":{"remove_after":5,"text":null}})", false},
      {"{" + five + R"(,"MM":"False","MMN":"True"})", false},
      {"{" + five + R"(,"MM":"False","MMN":"True","MMJSON":"later"})", false},
      {"{" + five + R"(,"MM":"False","MMN":"True","MMJSON":{"start_after":5,"text":"T "}})", false},
      // The screen's record lacks "start_after": the screen is up, the notice fails.
      {"{" + five + R"(,"MM":"True","MMN":"True","MMJSON":{"remove_after":5,"text":"T "}})", true},
  };
  for (const auto& c : cases) {
    Fresh();
    EXPECT_FALSE(Read(game::SetConfigData, c.json.c_str())) << c.json;
    EXPECT_EQ(world.Shown("MaintenanceCanvas"), c.maintenance) << c.json;
    EXPECT_FALSE(world.Shown("MMStartAfter")) << c.json;
  }
  Fresh();
  EXPECT_THROW(game::SetConfigData(nullptr), game::MessageError);
}

// The notice needs start_after, remove_after and text, while the screen needs only the last two. A
// panel must open exactly when its message was read to the end, so a refused message never leaves
// a half-filled panel on show.
TEST_F(ConfigRecordsTest, MaintenanceMessagesOnTheirOwnNeedAllTheirKeys) {
  struct Case {
    bool notice;  // MMN, else MM
    const char* json;
    bool read;
  };
  const Case cases[] = {
      {true, R"({"start_after":300,"remove_after":600,"text":"In "})", true},
      {true, R"({"remove_after":600,"text":"In "})", false},
      {true, R"({"start_after":300,"text":"In "})", false},
      {true, R"({"start_after":300,"remove_after":600})", false},
      {true, R"({"start_after":null,"remove_after":600,"text":"In "})", false},
      {false, R"({"remove_after":600,"text":"Back "})", true},
      {false, R"({"text":"Back "})", false},
      {false, R"({"remove_after":600})", false},
      {false, R"({"remove_after":600,"text":{"en":"Back"}})", false},
  };
  for (const auto& c : cases) {
    Fresh();
    // The flag picks the reader here and the panel to look at below; the two choices must stay in
    // step.
    const bool read = c.notice ? Read(game::MMStartafter, c.json) : Read(game::MMScreenOpen, c.json);
    EXPECT_EQ(read, c.read) << c.json;
    EXPECT_EQ(world.Shown(c.notice ? "MMStartAfter" : "MaintenanceCanvas"), c.read) << c.json;
  }
  Fresh();
  ASSERT_TRUE(Read(game::MMStartafter, R"({"start_after":300,"remove_after":600,"text":"In "})"));
  // 300 s less the first second is 299 s, shown as 00:04:59, and one more second gives 00:04:58.
  EXPECT_EQ(world.TextOf(kNoticeText), "In 00:04:59");
  world.Advance(1.0);
  EXPECT_EQ(world.TextOf(kNoticeText), "In 00:04:58");
  EXPECT_EQ(game::MMNStart::msgtext, "In ");
  ASSERT_TRUE(Read(game::MMScreenOpen, R"({"remove_after":"90061","text":"Back "})"));
  // 90061 s is 86400 + 3600 + 60 + 1, one day, one hour, one minute and one second. Less the first
  // second that leaves 1.01:01:00, with the day set before a dot. The stored remove_after keeps
  // the full 90061, since the countdown does not write back to it.
  EXPECT_EQ(world.TextOf(kMaintenanceText), "Back 1.01:01:00");
  EXPECT_EQ(game::MMOpen::remove_after, 90061);
}

}  // namespace
