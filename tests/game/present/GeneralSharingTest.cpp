/*
 * Checks the texts handed to the device's share sheet for the general invitation and for the App
 * Store one. Each call only prepares the share, and the device receives it when the frame ends, so
 * the tests step the world once before they look. The body is split into lines to check the order
 * of text and link.
 */
#include "game/present/GeneralSharing.hpp"

#include <gtest/gtest.h>

#include "engine/ui/Button.hpp"
#include "support/game/ProfileWorld.hpp"

namespace game {
namespace {

using testing::ProfileWorld;

constexpr const char* kScene = R"({"objects": [
  {"name": "GameController", "components": [{"type": "GeneralSharing"}]},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
    "children": [{"name": "ShareButton", "components": [{"type": "RectTransform"}, {"type": "Image"},
                  {"type": "Button", "onClick": ["GeneralSharing.ShareGame"]}]}]}
]})";

// Splits at each newline and keeps empty lines: "a\nb" gives "a" and "b", while "a\n" gives "a"
// and an empty line. A stray newline at the end of a body therefore fails the comparison.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  // The rest after the last newline, or the whole text when it has none.
  lines.push_back(text.substr(start));
  return lines;
}

class GeneralSharingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.Load(kScene);
    world.Step();
    sharing = world.Get<GeneralSharing>("GameController");
  }
  ProfileWorld world;
  GeneralSharing* sharing = nullptr;
};

TEST_F(GeneralSharingTest, GeneralInvitationIsSentAtTheEndOfTheTapsFrame) {
  ASSERT_TRUE(world.Get<engine::Button>("Canvas/ShareButton")->Click());
  // The click alone must not share anything yet; the step below ends the frame and sends it.
  EXPECT_TRUE(world.Device().shares.empty()) << "nothing before the frame ends";
  world.Step();
  ASSERT_EQ(world.Device().shares.size(), 1u);
  const auto& shared = world.Device().shares[0];
  EXPECT_EQ(shared.subject, "Enjoy \"SOS Quorvel\"");
  EXPECT_EQ(shared.title, "SOS Quorvel");
  EXPECT_EQ(Lines(shared.body),
            (std::vector<std::string>{"Join me in SOS Quorvel: Online Multiplayer Game",
                                      std::string(GeneralSharing::kDownloadLink)}));
}

TEST_F(GeneralSharingTest, AppStoreInvitationStartsWithTheLinkAndHasThreeLines) {
  // Called directly, as no button in this scene leads to it.
  sharing->StartShareiosLink();
  world.Step();
  ASSERT_EQ(world.Device().shares.size(), 1u);
  const auto& shared = world.Device().shares[0];
  EXPECT_EQ(shared.subject, "Play With Me SOS Quorvel: Online Multiplayer Game");
  EXPECT_EQ(shared.title, "SOS Quorvel: Online Multiplayer");
  // The escaped bytes are the UTF-8 form of the curly apostrophe in "it’s". The last escape ends
  // before the "s" because that is not a hex digit.
  EXPECT_EQ(Lines(shared.body),
            (std::vector<std::string>{std::string(GeneralSharing::kAppStoreLink),
                                      "Join me in SOS Quorvel: Online Multiplayer Game, tic tac toe game variation.",
                                      "Play this game with me, it\xE2\x80\x99s great!"}));
}

}  // namespace
}  // namespace game
